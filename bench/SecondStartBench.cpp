#include "app/InstanceAddress.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// A second start of the program while the editor runs: the time from starting the process to
// its end with status 0, which it reaches only once the running editor has taken the request
// to come to the front. Measured with the editor idle, and with a thousand idle connections of
// the user's own open to its link at the moment of the start. Needs an X display for the editor
// (./scripts/bench.sh runs under Xvfb).
namespace
{
    using Clock = std::chrono::steady_clock;

    /** Starts the program with its output thrown away; 0 when it could not be started. */
    pid_t spawnProgram()
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

        char* argv[] = { const_cast<char*> (PLIX_PROGRAM), nullptr };
        pid_t pid = 0;
        const auto started = posix_spawn (&pid, PLIX_PROGRAM, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
        return started ? pid : 0;
    }

    /** Runs a second start to its end: its time in milliseconds, or -1 unless it ended with 0. */
    double secondStart()
    {
        const auto started = Clock::now();
        const auto pid = spawnProgram();
        int status = 0;

        if (pid == 0 || ::waitpid (pid, &status, 0) != pid || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            return -1.0;

        return std::chrono::duration<double, std::milli> (Clock::now() - started).count();
    }

    /** The editor, running with a settings folder and a single-instance name of its own. */
    class RunningEditor final
    {
    public:
        RunningEditor()
        {
            ::setenv ("ORVANE_PLIX_SETTINGS_DIR", settingsDir.c_str(), 1);
            ::setenv (InstanceAddress::testSuffixVariable, ("second-start-bench-" + std::to_string (::getpid())).c_str(), 1);
            editor = spawnProgram();

            // Up once it listens (a second start before that would be the first) and has
            // answered a second start.
            for (const auto deadline = Clock::now() + std::chrono::seconds (20); editor != 0 && ! ready && Clock::now() < deadline;)
            {
                if (isListening())
                    ready = secondStart() >= 0;
                else
                    ::usleep (10000);
            }
        }

        ~RunningEditor()
        {
            if (editor != 0)
            {
                ::kill (editor, SIGKILL);
                ::waitpid (editor, nullptr, 0);
            }

            std::system (("rm -rf '" + settingsDir + "'").c_str());
        }

        bool isReady() const noexcept { return ready; }

    private:
        static bool isListening()
        {
            const auto address = InstanceAddress::ofThisUser();
            const auto handle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const auto connected = ::connect (handle, address.get(), address.length) == 0;
            ::close (handle);
            return connected;
        }

        std::string settingsDir = [] { char folder[] = "/tmp/plix-second-start-XXXXXX"; return std::string (::mkdtemp (folder)); }();
        pid_t editor = 0;
        bool ready = false;
    };

    /** Connections of the user's own that send nothing, open while this object lives. */
    std::vector<int> openIdleConnections (int count)
    {
        const auto address = InstanceAddress::ofThisUser();
        std::vector<int> handles;

        for (int i = 0; i < count; ++i)
        {
            const auto handle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

            if (::connect (handle, address.get(), address.length) == 0)
                handles.push_back (handle);
            else
                ::close (handle);
        }

        return handles;
    }

    void measureSecondStarts (benchmark::State& state, int numIdleConnections)
    {
        if (std::getenv ("DISPLAY") == nullptr)
        {
            state.SkipWithError ("needs an X display");
            return;
        }

        RunningEditor editor;

        if (! editor.isReady())
        {
            state.SkipWithError ("the editor did not start");
            return;
        }

        double totalMs = 0, worstMs = 0;
        int numOpened = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            auto idle = openIdleConnections (numIdleConnections);
            numOpened = std::max (numOpened, (int) idle.size());
            state.ResumeTiming();

            const auto ms = secondStart();

            state.PauseTiming();
            for (auto handle : idle)
                ::close (handle);

            state.ResumeTiming();

            if (ms < 0)
            {
                state.SkipWithError ("a second start was not answered");
                break;
            }

            state.SetIterationTime (ms / 1000.0);
            totalMs += ms;
            worstMs = std::max (worstMs, ms);
        }

        if (state.iterations() > 0)
        {
            state.counters["mean_ms"] = totalMs / (double) state.iterations();
            state.counters["worst_ms"] = worstMs;
            state.counters["idle_connections"] = numOpened;
        }
    }

    void secondStartIdle (benchmark::State& state)            { measureSecondStarts (state, 0); }
    void secondStartDuringAFlood (benchmark::State& state)    { measureSecondStarts (state, 1000); }
}

BENCHMARK (secondStartIdle)->UseManualTime()->Iterations (20)->Unit (benchmark::kMillisecond);
BENCHMARK (secondStartDuringAFlood)->UseManualTime()->Iterations (20)->Unit (benchmark::kMillisecond);
