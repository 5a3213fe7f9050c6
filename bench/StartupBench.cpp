#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Start-up of the program against a bare JUCE window application of the same size: the time
// from starting the process to the first paint of its window, seen from the X server (the
// started process's window has the page's size and a pixel of its content shows the page's
// background colour), and the process's own peak resident memory by then. Needs an X display
// (./scripts/bench.sh runs under Xvfb).
//
// One X connection is held for the whole benchmark: Xvfb resets itself whenever its last client
// leaves, and a connection opened while it does so fails.
namespace
{
    using Clock = std::chrono::steady_clock;

    struct Start
    {
        double ms = -1.0;
        double peakMiB = 0.0;
    };

    /** The page's size: both programs open one window of it, and nothing else of that size. */
    bool isPageSized (Display* display, Window window)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0
            && attributes.width == 979 && attributes.height == 473;
    }

    unsigned long pixelAt (Display* display, Window window, int x, int y)
    {
        XImage* image = XGetImage (display, window, x, y, 1, 1, AllPlanes, ZPixmap);

        if (image == nullptr)
            return 0;

        const auto pixel = XGetPixel (image, 0, 0);
        XDestroyImage (image);
        return pixel & 0xffffff;
    }

    /** The process that made the window, as JUCE records it (0 while not recorded yet). */
    pid_t processOf (Display* display, Window window, Atom pidAtom)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        pid_t pid = 0;

        if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                &count, &remaining, &data) == Success
            && data != nullptr && format == 32 && count == 1)
            pid = (pid_t) *reinterpret_cast<unsigned long*> (data);

        if (data != nullptr)
            XFree (data);

        return pid;
    }

    int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

    /** The process's own peak resident memory so far (VmHWM), in MiB; 0 when unknown. */
    double peakResidentMiB (pid_t pid)
    {
        std::ifstream status ("/proc/" + std::to_string (pid) + "/status");

        for (std::string line; std::getline (status, line);)
            if (line.rfind ("VmHWM:", 0) == 0)
                return std::strtod (line.c_str() + 6, nullptr) / 1024.0;   // in kB

        return 0.0;
    }

    /** Starts the program and waits for its own window to show its background. */
    Start startOnce (Display* display, const char* program, const std::string& settingsDir)
    {
        const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);

        // Events of windows made before this start are of no interest.
        XSync (display, True);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

        // Its own settings and single-instance name: a copy of the editor open on the machine
        // must not make this start end at once as a second instance.
        ::setenv ("ORVANE_PLIX_SETTINGS_DIR", settingsDir.c_str(), 1);
        ::setenv ("ORVANE_PLIX_TEST_INSTANCE_SUFFIX", ("startup-bench-" + std::to_string (::getpid())).c_str(), 1);
        char* argv[] = { const_cast<char*> (program), nullptr };
        pid_t pid = 0;
        const auto started = Clock::now();

        if (posix_spawn (&pid, program, &actions, nullptr, argv, environ) != 0)
        {
            posix_spawn_file_actions_destroy (&actions);
            return {};
        }

        posix_spawn_file_actions_destroy (&actions);

        Start result;
        std::vector<Window> created;
        const auto deadline = started + std::chrono::seconds (20);

        while (result.ms < 0 && Clock::now() < deadline)
        {
            // Every top-level window made from now on, whether or not a window manager then
            // puts it into a frame of its own.
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);

                if (event.type == CreateNotify)
                    created.push_back (event.xcreatewindow.window);
            }

            // A window is created before it is the started process's, before it reaches its
            // size and before its first paint.
            for (auto window : created)
            {
                if (processOf (display, window, pidAtom) == pid && isPageSized (display, window)
                    && pixelAt (display, window, 5, 5) == 0xeeeeee)
                {
                    result.ms = std::chrono::duration<double, std::milli> (Clock::now() - started).count();
                    break;
                }
            }

            // Looked at again after each event, and each millisecond while a paint is awaited.
            pollfd fd { ConnectionNumber (display), POLLIN, 0 };
            ::poll (&fd, 1, 1);
        }

        // Read before the process ends. Not ru_maxrss from wait4: the child made by
        // posix_spawn shares this process's memory until its exec, and keeps the high-water
        // mark of that (this benchmark's size) as its own.
        result.peakMiB = peakResidentMiB (pid);
        ::kill (pid, SIGKILL);
        int status = 0;
        ::waitpid (pid, &status, 0);
        return result;
    }

    void startUp (benchmark::State& state)
    {
        Display* display = std::getenv ("DISPLAY") != nullptr ? XOpenDisplay (nullptr) : nullptr;

        if (display == nullptr)
        {
            state.SkipWithError ("needs an X display");
            return;
        }

        XSetErrorHandler (ignoreXErrors);
        XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);

        char folderTemplate[] = "/tmp/plix-startup-XXXXXX";
        const std::string settingsDir = ::mkdtemp (folderTemplate);

        double programMs = 0, bareMs = 0, programMiB = 0, bareMiB = 0;
        int runs = 0;

        for (auto _ : state)
        {
            // Side by side: one start of each per iteration.
            const auto bare = startOnce (display, PLIX_BARE_WINDOW_APP, settingsDir);
            const auto program = startOnce (display, PLIX_PROGRAM, settingsDir);

            if (program.ms < 0 || bare.ms < 0)
            {
                state.SkipWithError ("a window did not show");
                break;
            }

            state.SetIterationTime (program.ms / 1000.0);
            programMs += program.ms;
            bareMs += bare.ms;
            programMiB = std::max (programMiB, program.peakMiB);
            bareMiB = std::max (bareMiB, bare.peakMiB);
            ++runs;
        }

        if (runs > 0)
        {
            state.counters["program_ms"] = programMs / runs;
            state.counters["bare_ms"] = bareMs / runs;
            state.counters["time_ratio"] = programMs / bareMs;
            state.counters["program_MiB"] = programMiB;
            state.counters["bare_MiB"] = bareMiB;
            state.counters["extra_MiB"] = programMiB - bareMiB;
        }

        std::system (("rm -rf '" + settingsDir + "'").c_str());
        XCloseDisplay (display);
    }
}

BENCHMARK (startUp)->UseManualTime()->Iterations (10)->Unit (benchmark::kMillisecond);
