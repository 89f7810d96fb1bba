/* Start-up to the window shown: starts a program RUNS times, and each time measures
 * from the start until the X server maps its first top-level window, then ends it.
 *   qvbench_mapwait RUNS PROGRAM [ARGS...]
 * Prints "T <seconds>" for each run, then "RSS <largest peak kB of the program>". */
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <fcntl.h>

extern char** environ;

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: qvbench_mapwait RUNS PROGRAM [ARGS...]\n");
        return 2;
    }
    int runs = atoi(argv[1]);
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "qvbench_mapwait: no display\n");
        return 1;
    }
    Window root = DefaultRootWindow(d);
    long max_rss = 0;
    for (int i = 0; i < runs; ++i) {
        XSelectInput(d, root, SubstructureNotifyMask);
        XSync(d, True);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        double t0 = now();
        pid_t pid;
        if (posix_spawn(&pid, argv[2], &fa, NULL, argv + 2, environ) != 0) {
            perror(argv[2]);
            return 1;
        }
        posix_spawn_file_actions_destroy(&fa);
        double t1 = -1;
        while (t1 < 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && !e.xmap.override_redirect) t1 = now();
        }
        XSelectInput(d, root, 0);
        XSync(d, True);
        printf("T %.6f\n", t1 - t0);
        fflush(stdout);
        kill(pid, SIGTERM);
        int status;
        struct rusage ru;
        wait4(pid, &status, 0, &ru);
        if (ru.ru_maxrss > max_rss) max_rss = ru.ru_maxrss;
    }
    printf("RSS %ld\n", max_rss);
    XCloseDisplay(d);
    return 0;
}
