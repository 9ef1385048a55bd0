#include "platform/host/runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>

#include "platform/host/console_mirror.h"
#include "platform/host/headless.h"
#include "platform/host/sdl_window.h"
#include "platform/host/session.h"
#include "platform/pc.h"

namespace pchost {

namespace {

// The size a bitmap's header gives for the whole file, when the file is one.
std::optional<uint64_t> bitmap_size(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[6] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[0] != 'B' || header[1] != 'M')
    return std::nullopt;
  return uint64_t{header[2]} | uint64_t{header[3]} << 8 | uint64_t{header[4]} << 16 |
         uint64_t{header[5]} << 24;
}

std::string shown_path(const std::string& path) {
  return path.rfind("./", 0) == 0 ? path.substr(2) : path;
}

}  // namespace

std::string describe_file_trouble(const pc::FileTrouble& trouble) {
  const std::string name = shown_path(trouble.host_path);
  if (!trouble.ended) return name + ": " + trouble.what;
  std::string line = name + ": the file ends after " + std::to_string(trouble.file_bytes);
  const std::optional<uint64_t> stated = bitmap_size(trouble.host_path);
  if (stated && *stated > trouble.file_bytes) line += " of " + std::to_string(*stated);
  return line + " bytes";
}

namespace {

int run_on(RunnerHost& host, Session& session, const Program& program, const RunOptions& options) {
  // Powering on reads the host's clock, and a window closed or a stop signal
  // by then switches the machine off already: the PC is built in the try.
  std::optional<pc::PC> pc;
  int code = 0;
  try {
    pc.emplace(options.machine_config(), host);
    host.attach(*pc);
    session.start(host.run_time_us());
    code = program(pc->machine());
  } catch (const pc::PowerOff& off) {
    return off.exit_code;
  } catch (const pc::Terminate& end) {
    code = end.exit_code;
  } catch (const ScriptExhausted&) {
    host.finish();
    std::fprintf(stderr, "input script exhausted while the program waits for a key\n");
    return kExitScriptExhausted;
  } catch (const ScriptRanOut&) {
    host.finish();
    std::fprintf(stderr, "input script exhausted\n");
    return kExitScriptExhausted;
  }
  // The program's own report gives an error number; say which host file
  // the last failed file operation was about.
  if (code != 0 && pc) {
    if (const std::optional<pc::FileTrouble> trouble = pc->file_trouble()) {
      host.finish();
      std::fprintf(stderr, "%s\n", describe_file_trouble(*trouble).c_str());
    }
  }
  return code;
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
  if (!session.finish(host->run_time_us()) && code == 0) code = kExitOutputLost;  // the recording was lost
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
