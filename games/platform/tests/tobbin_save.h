// A saved game's five values (the world, the hero's place, facing and
// score) as the program's globals hold them: tests make and read saved
// games through the program's own code and leave those globals as they were.
#pragma once
#include <string>

#include "tobbin_transitions.h"
#include "tobbinlib.h"

namespace tobbin_test {

using namespace tobbin;
using tobbin_transitions::Saved;

// The five values as the globals hold them, and put into them as a load would.
inline Saved saved_now() { return {world, p.x, p.y, p.dir, p.score}; }
inline void put_saved(const Saved& s) {
    world = s.world;
    p.x = s.x;
    p.y = s.y;
    p.dir = s.dir;
    p.score = s.score;
}

// The saved game's text for `s`, through the program's own scramble; the
// scramble's buffers are left empty.
inline std::string scrambled_save(const Saved& s) {
    const Saved keep = saved_now();
    put_saved(s);
    encrypt();
    std::string t;
    for (int v : {wbuf, xbuf, ybuf, dirbuf, sbuf}) t += std::to_string(v) + '\n';
    put_saved(keep);
    wbuf = xbuf = ybuf = dirbuf = sbuf = 0;
    return t;
}

// The five values `load` leaves, with the globals put back after it.
template <class Load>
Saved loaded_by(Load load) {
    const Saved keep = saved_now();
    load();
    const Saved s = saved_now();
    put_saved(keep);
    return s;
}

}  // namespace tobbin_test
