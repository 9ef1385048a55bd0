#include "platform/host/runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "platform/host/console_mirror.h"
#include "platform/host/headless.h"
#include "platform/host/sdl_window.h"
#include "platform/host/session.h"
#include "platform/pc.h"

namespace pchost {

namespace {

int run_on(RunnerHost& host, Session& session, const Program& program, const RunOptions& options) {
  pc::PC pc(options.machine_config(), host);
  host.attach(pc);
  session.start();
  try {
    return program(pc.machine());
  } catch (const pc::PowerOff& off) {
    return off.exit_code;
  } catch (const pc::Terminate& end) {
    return end.exit_code;
  } catch (const ScriptExhausted&) {
    host.finish();
    std::fprintf(stderr, "input script exhausted while the program waits for a key\n");
    return kExitScriptExhausted;
  }
}

}  // namespace

int run_program(const Program& program, const RunOptions& options) {
  const bool output_open = keep_standard_streams_open();
  Session session(options);
  std::unique_ptr<RunnerHost> host;
  try {
    if (options.headless)
      host = std::make_unique<HeadlessHost>(session, options.frame_time, output_open ? stdout : nullptr);
    else
      host = make_window_host(session, options);
  } catch (const WindowUnavailable& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return kExitNoWindow;
  }

  int code = 0;
  try {
    code = run_on(*host, session, program, options);
  } catch (const std::exception& e) {
    host->finish();
    std::fprintf(stderr, "internal error: %s\n", e.what());
    code = kExitInternalError;
  }
  host->finish();
  if (std::ferror(stdout) && code == 0) code = kExitOutputLost;  // the console's last line was lost
  if (options.bench) {
    errno = EBADF;  // what a closed standard output would have said
    if (!output_open || std::printf("%s\n", session.bench_line().c_str()) < 0 || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "standard output: %s\n", std::strerror(errno));
      code = kExitOutputLost;
    }
  }
  return code;
}

}  // namespace pchost
