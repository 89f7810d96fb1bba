/* Start-up to the window shown: starts a program RUNS times, and each time measures
 * from the start until the X server maps its first top-level window, then ends it.
 * With --idle, each run lasts until the program has then used no CPU for a second,
 * and the time is that of its last CPU use: the start is over only once the window
 * has drawn what it shows and the program waits for the user.
 *   qvbench_mapwait [--idle] RUNS PROGRAM [ARGS...]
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
#include <string.h>
#include <unistd.h>

extern char** environ;

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

/* The CPU time the process has used, in clock ticks; -1 once it is gone. */
static long long cpu_ticks(pid_t pid) {
    char path[64], buf[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    /* The fields after the command name, which is in parentheses and may hold blanks. */
    char* p = strrchr(buf, ')');
    if (!p) return -1;
    unsigned long long utime = 0, stime = 0;
    if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return -1;
    return (long long)(utime + stime);
}

/* Waits until the process has used no CPU for `quiet` seconds; returns the time of its
 * last CPU use. */
static double wait_idle(pid_t pid, double since, double quiet) {
    long long last = cpu_ticks(pid);
    double last_change = since;
    for (;;) {
        usleep(10000);
        long long ticks = cpu_ticks(pid);
        double t = now();
        if (ticks < 0) return last_change;
        if (ticks != last) {
            last = ticks;
            last_change = t;
        } else if (t - last_change >= quiet) {
            return last_change;
        }
    }
}

int main(int argc, char** argv) {
    int idle = 0;
    if (argc > 1 && strcmp(argv[1], "--idle") == 0) {
        idle = 1;
        ++argv;
        --argc;
    }
    if (argc < 3) {
        fprintf(stderr, "usage: qvbench_mapwait [--idle] RUNS PROGRAM [ARGS...]\n");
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
        if (idle) t1 = wait_idle(pid, t1, 1.0);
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
