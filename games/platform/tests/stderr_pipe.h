// Catches stderr through a pipe, which no full disk or file-size limit refuses.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>

namespace tobbin_test {

class StderrPipe {
public:
    StderrPipe() {
        std::fflush(stderr);
        if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
        saved_ = dup(2);
        dup2(fds_[1], 2);
        close(fds_[1]);
    }
    std::string take() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        std::string out;
        char buf[512];
        for (ssize_t n; (n = read(fds_[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
        close(fds_[0]);
        return out;
    }

private:
    int fds_[2], saved_;
};

}  // namespace tobbin_test
