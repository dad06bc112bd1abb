// Workbook readers against the readers of other programs, and the conversion against its
// bare parts. Every figure is a whole process (start to exit), the median of alternating
// runs made in the same session, because a shared machine's speed drifts between runs.
//
//   bench_readers run [--work DIR] [--reps N] [--quick]
//   bench_readers readers [--work DIR] [--reps N] [--quick]  (the readers' tables alone)
//   bench_readers check [--work DIR] [--reps N] [--quick]   (the check beside the conversion alone)
//   bench_readers convert [--work DIR] [--reps N] [--quick] (the conversion against its floor alone)
//
// The workbooks (13 columns like a supplier's) are made once in the work folder: .xlsx of
// 1,000, 10,000 and 100,000 rows, .xls of 10,000 and 65,535 rows and .ods of 10,000 and
// 100,000 rows saved from .xlsx by gnumeric's ssconvert or LibreOffice (skipped when neither
// is installed). Peers are used
// when installed: xlsx2csv, python3-openpyxl (read-only; python3-xlrd for .xls), SheetJS
// ("npm install --prefix WORKDIR xlsx"), ssconvert, LibreOffice headless.
//
// Our reader runs as bench_read, a program that links the readers alone, beside its floors
// (bench_inflate_floor, bench_stream_floor: the sheet inflated, the stream read, each in a
// program that links only that work's libraries) and beside the peers; the other modes are
// the benchmark's own child processes (see ChildModes.h).

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/readers/ChildModes.h"
#include "bench/readers/Process.h"
#include "bench/readers/Workload.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { Xlsx, Xls, Ods };

struct Peer {
  std::string name;
  bool xlsx, xls, ods;  // which workbooks it reads
  std::function<std::vector<std::string>(const std::string& file)> command;
};

// The defaults hold for options not given on the command line; quick leaves out the largest
// workbook of each format.
struct Options {
  std::string work = (fs::temp_directory_path() / "sup-bench-readers").string();
  int reps = 5;
  bool quick = false;
};

// Absolute path of this program, set first thing in main. It starts the child modes and locates
// the programs built beside this one, so it must be set before readers or conversion runs.
std::string self;

std::vector<Peer> installedPeers(const std::string& work) {
  std::vector<Peer> peers;
  const std::string csv = work + "/peer-out.csv";
  if (bench::onPath("xlsx2csv")) {
    peers.push_back({"xlsx2csv", true, false, false, [=](const std::string& f) {
                       return std::vector<std::string>{"xlsx2csv", f, csv};
                     }});
  }
  if (bench::run({"/usr/bin/python3", "-c", "import openpyxl"}).ok) {
    peers.push_back({"openpyxl read-only", true, false, false, [](const std::string& f) {
                       return std::vector<std::string>{
                           "/usr/bin/python3", "-c",
                           "import sys, openpyxl\n"
                           "ws = openpyxl.load_workbook(sys.argv[1], read_only=True)['Sheet1']\n"
                           "n = sum(1 for _ in ws.iter_rows(values_only=True))\n",
                           f};
                     }});
  }
  if (bench::run({"/usr/bin/python3", "-c", "import xlrd"}).ok) {
    peers.push_back({"xlrd", false, true, false, [](const std::string& f) {
                       return std::vector<std::string>{"/usr/bin/python3", "-c",
                                                       "import sys, xlrd\n"
                                                       "s = xlrd.open_workbook(sys.argv[1]).sheet_by_name('Sheet1')\n"
                                                       "n = sum(1 for r in range(s.nrows) for _ in s.row_values(r))\n",
                                                       f};
                     }});
  }
  const std::string sheetjs = work + "/node_modules/xlsx";
  if (bench::onPath("node") && fs::exists(sheetjs)) {
    peers.push_back({"SheetJS", true, true, true, [=](const std::string& f) {
                       return std::vector<std::string>{
                           "node", "-e",
                           "const X = require(process.argv[1]); const b = X.readFile(process.argv[2], {dense: true});"
                           "if (!b.Sheets.Sheet1) process.exit(1);",
                           sheetjs, f};
                     }});
  }
  if (bench::onPath("ssconvert")) {
    peers.push_back({"ssconvert", true, true, true, [=](const std::string& f) {
                       return std::vector<std::string>{"ssconvert", "-T", "Gnumeric_stf:stf_csv", f, csv};
                     }});
  }
  if (bench::onPath("soffice")) {
    peers.push_back({"LibreOffice", true, true, true, [=](const std::string& f) {
                       return std::vector<std::string>{"soffice",
                                                       "--headless",
                                                       "--norestore",
                                                       "-env:UserInstallation=file://" + work + "/lo-profile",
                                                       "--convert-to",
                                                       "csv",
                                                       "--outdir",
                                                       work + "/lo-out",
                                                       f};
                     }});
  }
  return peers;
}

struct Workbook {
  std::string label;
  std::string path;
  Kind kind;
  std::size_t rows;
};

bool reads(const Peer& peer, Kind kind) {
  switch (kind) {
    case Kind::Xlsx:
      return peer.xlsx;
    case Kind::Xls:
      return peer.xls;
    case Kind::Ods:
      return peer.ods;
  }
  return false;
}

std::vector<Workbook> prepareWorkbooks(const Options& o) {
  std::vector<Workbook> books;
  const std::vector<std::size_t> xlsxSizes =
      o.quick ? std::vector<std::size_t>{1000, 10000} : std::vector<std::size_t>{1000, 10000, 100000};
  const std::vector<std::size_t> xlsSizes =
      o.quick ? std::vector<std::size_t>{10000} : std::vector<std::size_t>{10000, 65535};
  for (std::size_t n : xlsxSizes) {
    const std::string path = o.work + "/supplier-" + std::to_string(n) + ".xlsx";
    if (!fs::exists(path)) bench::writeSupplierXlsx(path, n);
    books.push_back({".xlsx " + std::to_string(n), path, Kind::Xlsx, n});
  }
  for (std::size_t n : xlsSizes) {
    const std::string xlsx = o.work + "/supplier-" + std::to_string(n) + ".xlsx";
    const std::string xls = o.work + "/supplier-" + std::to_string(n) + ".xls";
    if (!fs::exists(xls)) {
      if (!fs::exists(xlsx)) bench::writeSupplierXlsx(xlsx, n);
      if (!bench::convertToXls(xlsx, xls, o.work)) {
        std::printf("(.xls %zu rows skipped: neither ssconvert nor LibreOffice could save it)\n", n);
        continue;
      }
    }
    books.push_back({".xls  " + std::to_string(n), xls, Kind::Xls, n});
  }
  const std::vector<std::size_t> odsSizes =
      o.quick ? std::vector<std::size_t>{10000} : std::vector<std::size_t>{10000, 100000};
  for (std::size_t n : odsSizes) {
    const std::string xlsx = o.work + "/supplier-" + std::to_string(n) + ".xlsx";
    const std::string ods = o.work + "/supplier-" + std::to_string(n) + ".ods";
    if (!fs::exists(ods)) {
      if (!fs::exists(xlsx)) bench::writeSupplierXlsx(xlsx, n);
      if (!bench::convertToOds(xlsx, ods, o.work)) {
        std::printf("(.ods %zu rows skipped: neither LibreOffice nor ssconvert could save it)\n", n);
        continue;
      }
    }
    books.push_back({".ods  " + std::to_string(n), ods, Kind::Ods, n});
  }
  return books;
}

// Alternating pairs of ours and one peer; medians of each.
struct Pair {
  // Medians over the runs of one comparison, in seconds and MiB; ok is false as soon as one run on
  // either side failed.
  double ours, theirs, oursMiB, theirsMiB;
  bool ok;
};

// Runs ours and theirs in turn, so that a drift in machine speed touches both sides alike. Failed
// runs still enter the medians, so callers must look at ok before they trust the figures. reps
// must be at least 1, which runAll ensures; with 0 the medians would be 0 and ok still true.
Pair alternate(const std::vector<std::string>& ours, const std::vector<std::string>& theirs, int reps) {
  std::vector<double> a, b, am, bm;
  bool ok = true;
  for (int i = 0; i < reps; ++i) {
    const bench::Measured x = bench::run(ours);
    const bench::Measured y = bench::run(theirs);
    ok = ok && x.ok && y.ok;
    a.push_back(x.seconds);
    b.push_back(y.seconds);
    am.push_back(x.peakMiB);
    bm.push_back(y.peakMiB);
    // A slow peer needs fewer runs for a stable median.
    if (i == 2 && y.seconds > 5) break;
  }
  return {bench::median(a), bench::median(b), bench::median(am), bench::median(bm), ok};
}

// What a reader of the book cannot avoid, each a program of its own (bench_inflate_floor,
// bench_stream_floor): the sheet inflated by zlib, every part the reader needs inflated by
// zlib, the same by libdeflate; for .xls the workbook stream read through libgsf.
std::vector<std::pair<std::string, std::vector<std::string>>> floorsOf(const Workbook& book) {
  const fs::path bin = fs::path(self).parent_path();
  if (book.kind == Kind::Xls) return {{"floor: libgsf, the stream", {bin / "bench_stream_floor", book.path}}};
  const std::string inflate = bin / "bench_inflate_floor";
  return {{"floor: zlib, the sheet", {inflate, "sheet", book.path}},
          {"floor: zlib, every part", {inflate, "parts", book.path}},
          {"floor: libdeflate, the sheet", {inflate, "sheet-fast", book.path}},
          {"floor: libdeflate, every part", {inflate, "parts-fast", book.path}}};
}

// Our reader beside its floors, alternated: whole processes, and the work alone as each
// program measures it after its start (the first figure it prints).
void readerAgainstFloors(const Options& o, const Workbook& book, const std::vector<std::string>& ours) {
  const auto floors = floorsOf(book);
  std::vector<std::vector<double>> whole(floors.size() + 1), work(floors.size() + 1);
  std::vector<double> peak;
  std::string failure;
  for (int i = 0; i < o.reps; ++i) {
    for (std::size_t k = 0; k <= floors.size(); ++k) {
      const bench::Measured m = bench::run(k == 0 ? ours : floors[k - 1].second, true);
      if (!m.ok && failure.empty()) failure = (k == 0 ? std::string("our reader") : floors[k - 1].first) + " failed";
      whole[k].push_back(m.seconds);
      work[k].push_back(std::atof(m.output.c_str()));
      if (k == 0) peak.push_back(m.peakMiB);
    }
  }
  if (!failure.empty()) {
    std::printf("%-13s no figure: %s\n", book.label.c_str(), failure.c_str());
    return;
  }
  const double oursWhole = bench::median(whole[0]), oursWork = bench::median(work[0]);
  std::printf("%-13s %-30s %9.4f %9.4f %9s %9s   (%.1f MiB peak)\n", book.label.c_str(), "ours (reader)", oursWhole,
              oursWork, "", "", bench::median(peak));
  for (std::size_t k = 1; k <= floors.size(); ++k) {
    const double a = bench::median(whole[k]), b = bench::median(work[k]);
    std::printf("%-13s %-30s %9.4f %9.4f %8.2fx %8.2fx\n", book.label.c_str(), floors[k - 1].first.c_str(), a, b,
                oursWhole / a, oursWork / b);
  }
}

void readers(const Options& o, const std::vector<Workbook>& books) {
  const std::vector<Peer> peers = installedPeers(o.work);
  const std::string reader = (fs::path(self).parent_path() / "bench_read").string();
  std::printf(
      "\nReading Sheet1 against its floor (median of alternating runs; whole process, and the work alone after the "
      "program's start; ratio = ours / floor)\n");
  std::printf("%-13s %-30s %9s %9s %9s %9s\n", "workbook", "measured", "whole s", "work s", "whole", "work");
  for (const Workbook& book : books) {
    readerAgainstFloors(o, book, {reader, book.path});
    std::fflush(stdout);
  }
  std::printf(
      "\nReading Sheet1 beside other readers (whole process, median of alternating runs; ratio = peer / ours)\n");
  std::printf("%-13s %-22s %10s %10s %10s %9s\n", "workbook", "reader", "ours s", "peer s", "ratio", "peer MiB");
  for (const Workbook& book : books) {
    const std::vector<std::string> ours{reader, book.path};
    const bench::Measured alone = bench::run(ours);
    const bench::Measured query = bench::run({self, "query", book.path});
    std::printf(
        "%-13s %-22s %10.3f %10s %10s %9s   (ours: %.1f MiB peak; query, every cell as text: %.3f s, %.1f MiB)\n",
        book.label.c_str(), "ours (reader)", alone.seconds, "", "", "", alone.peakMiB, query.seconds, query.peakMiB);
    double fastest = 0;
    std::string fastestName;
    double fastestRatio = 0;
    for (const Peer& peer : peers) {
      if (!reads(peer, book.kind)) continue;
      const Pair p = alternate(ours, peer.command(book.path), o.reps);
      if (!p.ok) {
        std::printf("%-13s %-22s   no figure: a run failed\n", book.label.c_str(), peer.name.c_str());
        continue;
      }
      std::printf("%-13s %-22s %10.3f %10.3f %9.1fx %9.1f\n", book.label.c_str(), peer.name.c_str(), p.ours, p.theirs,
                  p.theirs / p.ours, p.theirsMiB);
      if (fastest == 0 || p.theirs < fastest) {
        fastest = p.theirs;
        fastestName = peer.name;
        fastestRatio = p.theirs / p.ours;
      }
    }
    if (fastest > 0) {
      std::printf("%-13s fastest peer: %s, %.3f s; ours is %.1fx faster\n", book.label.c_str(), fastestName.c_str(),
                  fastest, fastestRatio);
    }
    std::fflush(stdout);
  }
}

// One figure of the conversion's table: the median, or why there is none.
struct Figure {
  std::vector<double> values;
  std::string failure;  // the first failed run, when one failed
  void add(const bench::Measured& m, double value, const std::string& what, bool wroteItsFile = true) {
    if (failure.empty() && !m.ok) failure = what + " exited with status " + std::to_string(m.exitStatus);
    if (failure.empty() && !wroteItsFile) failure = what + " wrote no quotation file";
    values.push_back(value);
  }
  bool ok() const { return failure.empty() && !values.empty(); }
  double median() const { return bench::median(values); }
};

// The conversion against its floor (bench_convert_floor: the reader, the look-ups in one read
// transaction with prepared statements, the lines written), whole processes and the work
// alone, alternated. Every run starts without the quotation file, so that none is refused for
// the file an earlier run wrote; a run that fails leaves its figure out.
void conversion(const Options& o) {
  const std::string db = o.work + "/compras-bench.sqlite";
  const std::string ini = o.work + "/bench.ini";
  if (!fs::exists(db)) bench::createDatabase(db, 100000);
  bench::writeSettings(ini, db);
  const fs::path bin = fs::path(self).parent_path();
  const std::string headless = bin / "sup-headless";
  const std::string floor = bin / "bench_convert_floor";
  const std::vector<std::size_t> sizes =
      o.quick ? std::vector<std::size_t>{1000, 10000} : std::vector<std::size_t>{1000, 10000, 100000};

  std::printf(
      "\nConverting a workbook against the conversion's floor (median of alternating runs; ratio = ours / floor)\n");
  std::printf("%-8s %-34s %10s %10s %8s %10s\n", "rows", "measured", "ours s", "floor s", "ratio", "ours MiB");
  for (const std::size_t rows : sizes) {
    const std::string folder = o.work + "/convert-" + std::to_string(rows);
    fs::create_directories(folder);
    const std::string book = folder + "/supplier.xlsx";
    const std::string cot = folder + "/supplier.Cot";
    const std::string floorOut = folder + "/floor.Cot";
    if (!fs::exists(book)) bench::writeSupplierXlsx(book, rows);

    Figure whole, floorWhole, call, floorWork, wholeMiB;
    for (int i = 0; i < o.reps; ++i) {
      fs::remove(cot);
      const bench::Measured c = bench::run({headless, "convert", "--settings", ini, book});
      whole.add(c, c.seconds, "sup-headless convert", fs::exists(cot));
      wholeMiB.values.push_back(c.peakMiB);
      fs::remove(cot);
      fs::remove(floorOut);
      const bench::Measured f = bench::run({floor, book, db, floorOut}, true);
      floorWhole.add(f, f.seconds, "the floor", fs::exists(floorOut));
      floorWork.add(f, std::atof(f.output.c_str()), "the floor", fs::exists(floorOut));
      fs::remove(cot);
      const bench::Measured k = bench::run({self, "convert-call", book, db}, true);
      call.add(k, std::atof(k.output.c_str()), "GeraArq_Cot", fs::exists(cot));
    }
    fs::remove(cot);
    fs::remove(floorOut);
    auto line = [&](const char* what, const Figure& ours, const Figure& base, bool memory) {
      if (!ours.ok() || !base.ok()) {
        std::printf("%-8zu %-34s   no figure: %s\n", rows, what, (!ours.ok() ? ours : base).failure.c_str());
        return;
      }
      const double a = ours.median(), b = base.median();
      if (memory)
        std::printf("%-8zu %-34s %10.3f %10.3f %7.2fx %10.1f\n", rows, what, a, b, a / b, wholeMiB.median());
      else
        std::printf("%-8zu %-34s %10.3f %10.3f %7.2fx\n", rows, what, a, b, a / b);
    };
    line("whole process (sup-headless)", whole, floorWhole, true);
    line("the work alone (GeraArq_Cot)", call, floorWork, false);
    std::fflush(stdout);
  }
}

// The check beside the conversion, as a buyer runs them: sup-headless check and convert on
// the same workbook, whole processes. Clean rows (every product known; no application server,
// so the check ends at the service, after its rules and its quotation in memory) and bad rows
// (no product known: a problem on every row and the annotated copy of them all).
void checkBesideConversion(const Options& o) {
  const std::string db = o.work + "/compras-bench.sqlite";
  const std::string ini = o.work + "/bench.ini";
  const std::string emptyDb = o.work + "/compras-bench-sem-produtos.sqlite";
  const std::string emptyIni = o.work + "/bench-sem-produtos.ini";
  if (!fs::exists(db)) bench::createDatabase(db, 100000);
  if (!fs::exists(emptyDb)) bench::createDatabase(emptyDb, 0);
  bench::writeSettings(ini, db);
  bench::writeSettings(emptyIni, emptyDb);
  const std::string headless = fs::path(self).parent_path() / "sup-headless";

  std::printf("\nThe check beside the conversion (whole process, median of alternating runs)\n");
  std::printf("%-8s %-10s %12s %12s %12s %12s %9s %9s\n", "rows", "rows are", "convert s", "check s", "convert MiB",
              "check MiB", "s ratio", "MiB ratio");
  const std::vector<std::size_t> sizes =
      o.quick ? std::vector<std::size_t>{10000} : std::vector<std::size_t>{10000, 100000};
  for (const std::size_t rows : sizes) {
    const std::string folder = o.work + "/check-" + std::to_string(rows);
    fs::create_directories(folder);
    const std::string name = "supplier.xlsx";
    const std::string book = folder + "/" + name;
    if (!fs::exists(book)) bench::writeSupplierXlsx(book, rows);
    for (const bool bad : {false, true}) {
      const std::string& settings = bad ? emptyIni : ini;
      std::vector<double> ct, kt, cm, km;
      for (int i = 0; i < o.reps; ++i) {
        fs::remove_all(folder + "/correcoes");
        fs::remove(folder + "/supplier.Cot");
        const bench::Measured c = bench::run({headless, "convert", "--settings", settings, book});
        const bench::Measured k = bench::run({headless, "check", "--settings", settings, folder, name});
        ct.push_back(c.seconds);
        kt.push_back(k.seconds);
        cm.push_back(c.peakMiB);
        km.push_back(k.peakMiB);
      }
      fs::remove(folder + "/supplier.Cot");
      const double c = bench::median(ct), k = bench::median(kt), m = bench::median(cm), n = bench::median(km);
      std::printf("%-8zu %-10s %12.3f %12.3f %12.1f %12.1f %8.2fx %8.2fx\n", rows, bad ? "bad" : "clean", c, k, m, n,
                  k / c, n / m);
      std::fflush(stdout);
    }
  }
}

// readersOnly: the readers' tables alone (bench_readers readers).
int runAll(int argc, char** argv, bool readersOnly) {
  Options o;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--work") && i + 1 < argc)
      o.work = argv[++i];
    else if (!std::strcmp(argv[i], "--reps") && i + 1 < argc)
      o.reps = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--quick"))
      o.quick = true;
  }
  fs::create_directories(o.work);
  o.work = fs::canonical(o.work).string();
  std::printf("work folder %s, %d alternating runs per pair, load average %s\n", o.work.c_str(), o.reps,
              bench::loadAverage().c_str());
  const std::vector<Workbook> books = prepareWorkbooks(o);
  // LibreOffice makes its profile on its first start; that start is not measured.
  if (bench::onPath("soffice") && !books.empty()) bench::run(installedPeers(o.work).back().command(books.front().path));
  readers(o, books);
  if (readersOnly) return 0;
  conversion(o);
  checkBesideConversion(o);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  self = fs::canonical("/proc/self/exe").string();
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "query" && argc == 3) return bench::queryMode(argv[2]);
  if (mode == "convert-call" && argc == 4) return bench::convertCallMode(argc, argv, argv[2], argv[3]);
  if (mode == "check" || mode == "convert") {
    // The check beside the conversion, or the conversion against its floor, alone.
    QCoreApplication app(argc, argv);
    Options o;
    for (int i = 2; i < argc; ++i) {
      if (!std::strcmp(argv[i], "--work") && i + 1 < argc)
        o.work = argv[++i];
      else if (!std::strcmp(argv[i], "--reps") && i + 1 < argc)
        o.reps = std::max(1, std::atoi(argv[++i]));
      else if (!std::strcmp(argv[i], "--quick"))
        o.quick = true;
    }
    fs::create_directories(o.work);
    o.work = fs::canonical(o.work).string();
    std::printf("work folder %s, %d alternating runs per pair, load average %s\n", o.work.c_str(), o.reps,
                bench::loadAverage().c_str());
    if (mode == "convert")
      conversion(o);
    else
      checkBesideConversion(o);
    return 0;
  }
  if (mode == "run" || mode == "readers") {
    QCoreApplication app(argc, argv);  // the demo database is made through Qt SQL
    return runAll(argc, argv, mode == "readers");
  }
  std::fputs("usage: bench_readers run|readers|check|convert [--work DIR] [--reps N] [--quick]\n", stderr);
  return 64;
}
