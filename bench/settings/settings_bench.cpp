// The settings file at start and quit: the registry calls of one run of the
// program (the program's path written, the settings and bookmarks read, all
// written back in one go) on files of 12,500 and 100,000 keys (about 0.6 and
// 5 MB), against the baseline of reading and parsing that file once. A store
// that reads the file once per run costs a small multiple of the baseline,
// whatever the file's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace {

constexpr char16_t kKey[] = u"Software\\Tarnwick\\Corvella";

std::string Directory() {
  static std::string dir = [] {
    char pattern[] = "/tmp/corvella-settings-bench-XXXXXX";
    return std::string(::mkdtemp(pattern));
  }();
  return dir;
}

// A file of `keys` keys of other programs around the program's own key.
std::string MakeFile(int keys) {
  const std::string path = Directory() + "/registry-" + std::to_string(keys) + ".reg";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "Windows Registry Editor Version 5.00\n";
  for (int k = 0; k < keys; ++k) {
    out << "\n[HKEY_CURRENT_USER\\Software\\Vendor" << k % 97 << "\\Program" << k << "]\n"
        << "\"Setting\"=dword:" << std::hex << 0x10000000 + k << std::dec << "\n"
        << "\"Name\"=\"value number " << k << "\"\n";
    if (k == keys / 2) {
      out << "\n[HKEY_CURRENT_USER\\Software\\Tarnwick\\Corvella]\n"
          << "\"FontName\"=\"DejaVu Sans\"\n\"Flags\"=dword:d1140044\n\"Lesson\"=dword:00000011\n"
          << "\"Bookmarks\"=hex:05,00,09,00,00,00\n";
    }
  }
  return path;
}

// Puts the file back as it was, aged so that the store trusts what it read.
void Restore(const std::string& original, const std::string& path) {
  const std::string temp = path + ".in";
  std::ifstream in(original, std::ios::binary);
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  out.close();
  const timespec old[2] = {{1000000, 0}, {1000000, 0}};
  ::utimensat(AT_FDCWD, temp.c_str(), old, 0);
  std::rename(temp.c_str(), path.c_str());
}

std::uint32_t ReadNumber(const char16_t* name) {
  pf::HKey key = nullptr;
  std::uint32_t n = 0;
  if (pf::OpenKey(kKey, pf::kKeyRead, &key) != 0) return 0;
  std::uint32_t size = 0;
  if (pf::QueryValue(key, name, nullptr, &size) == 0 && size == 4) {
    pf::ReadValue(key, name, nullptr, reinterpret_cast<std::uint8_t*>(&n), &size);
  }
  pf::CloseKey(key);
  return n;
}

void Write(const char16_t* name, std::uint32_t n) {
  pf::HKey key = nullptr;
  if (pf::CreateKey(kKey, pf::kKeyAllAccess, &key) != 0) return;
  pf::WriteValue(key, name, pf::kRegNumber, reinterpret_cast<const std::uint8_t*>(&n), 4);
  pf::CloseKey(key);
}

// What one start and quit asks of the store.
void StartAndQuit() {
  Write(u"Program Path", 1);
  std::uint32_t sum = 0;
  for (const char16_t* name : {u"FontName", u"SearchString", u"FontSize", u"FontAsciiBase", u"LastPosition",
                               u"Flags", u"Lesson", u"Bookmarks"}) {
    sum += ReadNumber(name);
  }
  benchmark::DoNotOptimize(sum);
  pf::BeginRegistryWrites();
  for (const char16_t* name : {u"FontSize", u"FontAsciiBase", u"LastPosition", u"Flags", u"Lesson"}) {
    Write(name, 7);
  }
  pf::CommitRegistryWrites();
}

void BM_ReadAndParseOnce(benchmark::State& state) {
  const std::string path = MakeFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    pf::RegistryData data;
    pf::ParseRegistryText(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), data);
    benchmark::DoNotOptimize(data.keys.size());
  }
  state.counters["bytes"] = static_cast<double>(std::ifstream(path, std::ios::ate | std::ios::binary).tellg());
}
BENCHMARK(BM_ReadAndParseOnce)->Arg(12500)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StartAndQuit(benchmark::State& state) {
  const std::string original = MakeFile(static_cast<int>(state.range(0)));
  const std::string path = Directory() + "/registry.reg";
  ::setenv("CORVELLA_REGISTRY", path.c_str(), 1);
  std::size_t reads = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Restore(original, path);
    const std::size_t before = pf::RegistryFileReads();
    state.ResumeTiming();
    StartAndQuit();
    reads += pf::RegistryFileReads() - before;
  }
  state.counters["file_reads_per_run"] =
      benchmark::Counter(static_cast<double>(reads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartAndQuit)->Arg(12500)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
