// Runs a command with its output thrown away and prints the CPU seconds (user + system)
// that the finished process took, from wait4's resource usage, to the microsecond: the
// timer of bench/compare_reference.sh, finer than /usr/bin/time's hundredths.
//
//   zetpa_cpu_time COMMAND [ARGUMENTS...]

#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: zetpa_cpu_time COMMAND [ARGUMENTS...]\n", stderr);
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        return 1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not end with status 0\n", argv[1]);
        return 1;
    }
    std::printf("%.6f\n", seconds(usage.ru_utime) + seconds(usage.ru_stime));
    return 0;
}
