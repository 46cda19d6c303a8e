# Install step for Tobbin's Settings folder: the folder and a default sound
# setting where none exists. The player's setting and saved game are never
# replaced or removed, and a saved game is never shipped.
# Run from install(CODE) with SRC (the default setting as built) and DST (the
# installed one) set.
file(MAKE_DIRECTORY "${DST}")
if(NOT EXISTS "${DST}/Tobbin.cfg")
  file(COPY "${SRC}/Tobbin.cfg" DESTINATION "${DST}")
  message(STATUS "Installing: ${DST}/Tobbin.cfg")
else()
  message(STATUS "Keeping the player's: ${DST}/Tobbin.cfg")
endif()
