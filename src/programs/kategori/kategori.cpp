// kategori: the category batch. Without arguments the interactive job in the
// terminal; --dry-run and --unattended for looking ahead and scheduled runs.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "suite/app_context.h"
#include "suite/standard_output.h"
#include "suite/version.h"
#include "batch/kategori_dry_run.h"
#include "programs/kategori/kategori_errors.h"
#include "batch/kategori_job.h"
#include "programs/kategori/kategori_options.h"
#include "console/wait_notice.h"
#include "platform/os/file_system.h"
#include "platform/os/shown_name.h"
#include "platform/runtime/error.h"

namespace {

void out(const std::string& s) { std::fwrite(s.data(), 1, s.size(), stdout); }

int inUse(const std::string& message, const std::string& file) {
  std::fputs(pos::shownMessage(pos::kategoriInUseLine(message, file)).c_str(), stderr);
  return 2;
}

std::string currentFolder() {
  std::error_code ec;
  const auto here = std::filesystem::current_path(ec);
  return ec ? std::string(".") : here.string();
}

int dryRun() {
  auto rt = pos::makeAppRuntime(pos::AppMode::Headless);
  long changes = 0, items = 0;
  bool headerShown = false;
  pos::DryRunListener listener;
  listener.note = [](const std::string& note) {
    out(note + "\n");
    std::fflush(stdout);  // before an open that may end the run
  };
  listener.item = [&](const pos::CategoryOutcome& o) {
    ++items;
    if (o.newCode == o.oldCode) return;
    if (!headerShown) out(pos::changeHeader());
    headerShown = true;
    ++changes;
    out(pos::formatChange(o));
  };
  auto result = pos::kategoriDryRun(rt->ctx, listener);
  if (!result.completed) return inUse(result.inUseMessage, result.inUseFile);
  std::printf("%ld of %ld items would change\n", changes, items);
  out(pos::formatCodeCounts(result.codeCounts));
  return 0;
}

// A run that stopped on an error answered Default: one line, status 1.
int failed(const pos::RtError& e) {
  std::fputs(pos::shownMessage(pos::kategoriErrorLine(e, currentFolder(), true)).c_str(), stderr);
  return 1;
}

int unattended(double maxWait) {
  auto rt = pos::makeAppRuntime(pos::AppMode::Headless);
  pos::KategoriOptions options{.unattended = true};
  options.maxWait = maxWait;
  options.onLongWait = [](const std::string& message) {
    std::fprintf(stderr, "kategori: %s\n", pos::shownName(message).c_str());
  };
  auto result = pos::runKategori(rt->ctx, options);
  if (result.failure) return failed(*result.failure);
  if (!result.completed) return inUse(result.inUseMessage, result.inUseFile);
  out(pos::formatChangedCount(result.changed, result.items));
  out(pos::formatCodeCounts(result.codeCounts));
  return 0;
}

}  // namespace

// Whatever escapes the error handling still ends through it: a message on
// standard error and status 1, never an abort.
int main(int argc, char** argv) try {
  pos::checkStandardOutputAtExit("kategori");
  const auto args = pos::parseKategoriArgs(std::vector<std::string>(argv + 1, argv + argc));
  // Whatever was printed before an error ends the run stays printed.
  pos::addExitHook([] { std::fflush(stdout); });
  switch (args.mode) {
    case pos::KategoriMode::Help:
      out(pos::kategoriHelp());
      return 0;
    case pos::KategoriMode::Version:
      std::printf("kategori %s\n", pos::kVersion);
      return 0;
    case pos::KategoriMode::Invalid:
      std::fprintf(stderr, "kategori: %s (try kategori --help)\n", pos::shownName(args.error).c_str());
      return 2;
    default:
      break;
  }
  if (!args.shop.empty() && chdir(args.shop.c_str()) != 0) {
    std::fprintf(stderr, "kategori: --shop %s: cannot run there: %s\n", pos::shownName(args.shop).c_str(),
                 std::strerror(errno));
    return 1;
  }
  // Errors that end the run say in one line what is wrong and what to do.
  pos::setQuitMessage([folder = currentFolder(), writes = args.mode != pos::KategoriMode::DryRun](
                          const pos::RtError& e) { return pos::shownMessage(pos::kategoriErrorLine(e, folder, writes)); });
  switch (args.mode) {
    case pos::KategoriMode::DryRun:
      return dryRun();
    case pos::KategoriMode::Unattended:
      return unattended(args.maxWait);
    default:
      break;
  }
  // The job waits for keys on a 25x80 screen: without a terminal it would
  // open and reindex the tables and then stop at its first key wait.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("kategori: needs a terminal for its screen and keys; for scheduled runs use "
               "kategori --unattended\n",
               stderr);
    return 1;
  }
  if (!pos::terminalCanAddress()) {
    std::fputs("kategori: the job's 25x80 screen needs a terminal with cursor addressing; "
               "TERM is not set or is \"dumb\" (set TERM, e.g. TERM=xterm, or use "
               "kategori --unattended). Nothing was touched.\n",
               stderr);
    return 1;
  }
  // A folder without the item master is no shop's: the one line the other
  // modes give, before anything is drawn.
  if (!pos::realFileSystem().resolve("MASTPOS.dbf"))
    return failed(pos::RtError("File not found: MASTPOS.dbf", "open", "MASTPOS.dbf"));
  auto rt = pos::makeAppRuntime(pos::AppMode::Terminal);
  pos::KategoriOptions options;
  options.maxWait = args.maxWait;
  options.onWaiting = pos::WaitNotice(*rt->ctx.screen);
  const auto result = pos::runKategori(rt->ctx, options);
  rt->shutdown();
  if (result.failure) return failed(*result.failure);
  // A refused run is no success: the message the box showed, and status 2.
  if (!result.completed) return inUse(result.inUseMessage, result.inUseFile);
  return 0;
} catch (const pos::RtError& e) {
  pos::quitWithError(e, {});
} catch (const std::exception& e) {
  pos::quitWithError(pos::RtError(e.what()), {});
} catch (...) {
  pos::quitWithError(pos::RtError("unknown failure"), {});
}
