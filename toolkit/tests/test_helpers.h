// Small helpers shared by the toolkit's tests.
#ifndef TOOLKIT_TEST_HELPERS_H
#define TOOLKIT_TEST_HELPERS_H

#include <SFML/Audio.hpp>
#include <SFML/Graphics.hpp>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tk_test {

inline std::string tempDir() {
    static std::string dir;
    if (dir.empty()) {
        char pattern[] = "/tmp/toolkit-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        dir = made ? made : "/tmp";
    }
    return dir;
}

// A picture of one colour, with a darker frame so that it reads as a button.
inline std::string makePicture(const std::string& name, unsigned w, unsigned h, sf::Color fill) {
    sf::Image image;
    image.create(w, h, fill);
    const sf::Color frame(fill.r / 2, fill.g / 2, fill.b / 2);
    for (unsigned x = 0; x < w; ++x) {
        image.setPixel(x, 0, frame);
        image.setPixel(x, h - 1, frame);
    }
    for (unsigned y = 0; y < h; ++y) {
        image.setPixel(0, y, frame);
        image.setPixel(w - 1, y, frame);
    }
    const std::string path = tempDir() + "/" + name;
    image.saveToFile(path);
    return path;
}

// A WAV file of a quiet tone, `seconds` long, as music for the tests.
inline std::string makeTune(const std::string& name, unsigned seconds) {
    std::vector<sf::Int16> samples(44100 * seconds);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<sf::Int16>(3000 * std::sin(i * 0.05));
    sf::SoundBuffer buffer;
    const std::string path = tempDir() + "/" + name;
    if (!buffer.loadFromSamples(samples.data(), samples.size(), 1, 44100) || !buffer.saveToFile(path))
        return "";
    return path;
}

// Polls pred (every 5 ms, calling step in between) until it holds or the
// limit passes. Returns whether it came true.
inline bool waitFor(const std::function<bool()>& pred, const std::function<void()>& step = nullptr,
                    double limitSeconds = 20.0) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<int>(limitSeconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        if (step)
            step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

// Runs xdotool with the given arguments (real pointer input through XTest).
inline bool xdotool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string prog = "xdotool";
    argv.push_back(&prog[0]);
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Replaces every "0x..." address in s by "ADDR"; the addresses found go to found.
inline std::string maskAddresses(const std::string& s, std::vector<std::string>* found = nullptr) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s.compare(i, 2, "0x") == 0) {
            std::size_t j = i + 2;
            while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j])))
                ++j;
            if (found)
                found->push_back(s.substr(i, j - i));
            out += "ADDR";
            i = j;
        } else {
            out += s[i++];
        }
    }
    return out;
}

inline const char* fontPath() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

}  // namespace tk_test

#endif
