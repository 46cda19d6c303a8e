#ifndef TOOLKIT_TEXTLOGIC_H
#define TOOLKIT_TEXTLOGIC_H

#include <string>

// The arithmetic of the text inputs, on plain values so that it can be
// tested without a window. All widths and heights are in pixels, c is the
// input text's character size.
namespace textlogic
{

// One-line fit test: the click area takes newLength characters of c / 1.9
// pixels each. A character size of 0 takes no room at all.
bool FitsWidth(float areaWidth, unsigned int c, int newLength);

// The one-line box's test for one more character on a content of `length`.
// A negative maxSize is no maximum; otherwise the character must also stay
// within it.
bool BoxTakes(float areaWidth, unsigned int c, int length, int maxSize);

// Column under the pointer, dx pixels right of the click area's left edge,
// each character taken half the character size wide. -1 when there is no
// column to find (a character size below 2).
int PointerColumn(float dx, unsigned int c);

// The caret for a column: columns outside 0..length put it at the end.
int CaretFromColumn(int column, int length);

// Row under the pointer, dy pixels below the click area's top, a row being
// c / 1.3 pixels high (c taken as at least 1).
int PointerRow(float dy, unsigned int c);

// How many characters of c / 1.9 pixels fit a width (never negative).
int ColumnLimit(float areaWidth, unsigned int c);

// How many rows of c pixels fit a height (never negative).
int RowLimit(int areaHeight, unsigned int c);

struct RowInfo
{
    int rows;      // content rows: 1 + line breaks
    int rowLength; // length of the caret's row, its line break included
};

RowInfo GetRowInfo(const std::wstring& content, int caret);

// Index in `content` for a column and row under the pointer.
int CaretPos(const std::wstring& content, int column, int row);

// Everything the multi-line area's editing rules look at.
struct AreaParams
{
    bool wordWrap = true;
    bool enterAllowed = true;
    int maxColumns = -1; // negative: from the width
    int maxRows = -1;    // negative: the height alone
    int areaWidth = 0;
    int areaHeight = 0;
    unsigned int charSize = 0;
};

// The wrap's row length: maxColumns, or what the width holds.
int AreaColumnLimit(const AreaParams& p);

// Whether the content may grow from `rows` rows to one more.
bool AreaRowFree(int rows, const AreaParams& p);

// One typed character in the multi-line area. Returns true when the
// content changed (the caller then wraps again). rows and rowLength are
// the row info from before the character.
bool AreaTyped(std::wstring& content, int& caret, wchar_t ch, const AreaParams& p, int rows,
               int rowLength);

// The strict word wrap: returns the displayed text and cuts or removes from
// `content` what does not fit, keeping `caret` on its place in the text.
std::wstring Wrap(std::wstring& content, int& caret, const AreaParams& p);

// The caret's index in the displayed text made by Wrap from `content`.
int DisplayCaret(const std::wstring& content, const std::wstring& displayed, int caret);

} // namespace textlogic

#endif
