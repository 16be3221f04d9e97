// The real program in a real terminal: tmux gives it a pseudo-terminal of 80 x 25, and the
// answers are typed as keys, so the terminal's line editing and key polling take part.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_programs.h"
#include "support/plot_files.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

// Runs a command from an argument vector and returns its standard output; status -1 when it
// could not be started.
std::string run_command(const std::vector<std::string>& arguments, int* status = nullptr) {
    std::vector<std::string> strings = arguments;
    std::vector<char*> argv;
    for (auto& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    int out_pipe[2];
    // Close-on-exec, so that the tmux server started by the first command never holds the pipe.
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out_pipe[1]);
    std::string text;
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        int wait_status = 0;
        waitpid(pid, &wait_status, 0);
        if (status) *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    } else if (status) {
        *status = -1;
    }
    close(out_pipe[0]);
    return text;
}

class TmuxSession {
public:
    // arguments: the program's command line as the pane's shell reads it.
    explicit TmuxSession(const std::string& directory, const std::string& arguments = "SQUARE.HP OUT")
        : socket_("dravinox-test-" + std::to_string(getpid())) {
        // A shell in the pane reports the exit status after the program ends.
        std::string command =
            std::string("'") + DRAVINOX_BINARY + "' " + arguments + "; echo \"EXIT=$?\"; sleep 60";
        int status = -1;
        run_command({"tmux", "-L", socket_, "-f", "/dev/null", "new-session", "-d", "-x", "80",
                     "-y", "25", "-c", directory, "-s", "run", command},
                    &status);
        started_ = status == 0;
    }
    ~TmuxSession() { run_command({"tmux", "-L", socket_, "kill-server"}); }

    bool started() const { return started_; }
    std::string screen() {
        return run_command({"tmux", "-L", socket_, "capture-pane", "-p", "-t", "run"});
    }
    void press(const std::string& key) {
        run_command({"tmux", "-L", socket_, "send-keys", "-t", "run", key});
    }
    void type(const std::string& keys) {
        run_command({"tmux", "-L", socket_, "send-keys", "-t", "run", keys, "Enter"});
    }
    bool wait_for(const std::string& text, int seconds = 30) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    std::string socket_;
    bool started_ = false;
};

bool tmux_installed() {
    int status = -1;
    run_command({"tmux", "-V"}, &status);
    return status == 0;
}

TEST(TerminalRun, ReplaceQuestionAnsweredAtTheKeyboard) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("SQUARE.HP",
               "IN;SP1;PA1000,1000;PD;PA5000,1000;PA5000,5000;PA1000,5000;PA1000,1000;PU;");
    write_file("OUT.HPN", "keep me");

    TmuxSession session(directory.path().string());
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for("Existing file(s) will be replaced")) << session.screen();
    // An answer that is neither yes nor no asks again; the typed line is edited as usual.
    session.type("x");
    session.type("y");
    ASSERT_TRUE(session.wait_for("EXIT=")) << session.screen();
    std::string screen = session.screen();
    EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
    EXPECT_NE(screen.find("DRAVINOX V1.21: Pen plotter file converter"), std::string::npos)
        << screen;
    std::size_t first_question = screen.find("(Y/N)");
    ASSERT_NE(first_question, std::string::npos) << screen;
    EXPECT_NE(screen.find("(Y/N)", first_question + 1), std::string::npos)
        << "asked again after x: " << screen;
    std::string output = read_file("OUT.HPN");
    EXPECT_NE(output, "keep me");
    EXPECT_FALSE(output.empty());
}

TEST(TerminalRun, CtrlCAnsweredNoEndsTheProgram) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("SQUARE.HP", "IN;SP1;PA1000,1000;PD;PA5000,1000;PU;");
    write_file("OUT.HPN", "keep me");

    TmuxSession session(directory.path().string());
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for("Existing file(s) will be replaced")) << session.screen();
    // The break is only noted while the question waits; it is asked once the run polls.
    session.press("C-c");
    session.type("y");
    ASSERT_TRUE(session.wait_for("User break!")) << session.screen();
    session.type("n");
    ASSERT_TRUE(session.wait_for("EXIT=")) << session.screen();
    EXPECT_NE(session.screen().find("EXIT=1"), std::string::npos) << session.screen();
    EXPECT_EQ(read_file("OUT.HPN"), "keep me");
}

}  // namespace

namespace {

TEST(TerminalView, ViewerGetsTheTerminalInItsOrdinaryLineMode) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    TempDirectory directory;
    write_file("DRAVINOX.CFG", configuration_text(2, 2));
    write_file("DRAVINOX.PEN", identity_pen_table(2, 2, 24));
    write_file("SQUARE.HPN", "IN;SP1;PA1000,1000;PD;PA5000,1000;PA5000,5000;PU;");
    // The pane's shell finds the stand-ins on the PATH it inherits from this test.
    FakePrograms programs(directory.path() / "bin");
    programs.add_import("PDIFIN.EXE", true, 0);
    programs.add("PCCAPS.EXE", "stty -a > STTY.TXT; echo VIEWER-RAN");

    TmuxSession session(directory.path().string(), "SQUARE.HPN -V");
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for("EXIT=")) << session.screen();
    std::string screen = session.screen();
    EXPECT_NE(screen.find("VIEWER-RAN"), std::string::npos) << screen;
    EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
    std::string settings = read_file("STTY.TXT");
    EXPECT_NE(settings.find(" icanon"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("-icanon"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("-echo "), std::string::npos) << settings;
}

}  // namespace
