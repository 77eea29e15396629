// The corvella-course program: exit codes, no partial output on failure, and
// the commands authors use to look at what they ship.

#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/course_build.h"
#include "tools/course_pack.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder under the temporary directory, named by process id and test name.
// It holds 245 lessons of two paragraphs each and an index of two entries, which the build summary
// below counts.
class CourseTool : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("course-cli-" + std::to_string(getpid()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left from an earlier run with the same process id and test name.
    fs::remove_all(root_);
    fs::create_directories(root_ / "course");
    fs::create_directories(root_ / "out");
    for (int n = 1; n <= 245; ++n) {
      Write("course/" + course::LessonFileName(n), "centre: \xD7\x90\xD7\x91 " + std::to_string(n) +
                                                       "\ntext: (\xD7\x92)\n");
    }
    Write("course/index.txt", "heading: \xD7\x90\nlesson 1: \xD7\x91\n");
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& name, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before any Run reads it.
    std::ofstream(root_ / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(root_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Runs the tool with `args`; stdout goes to out/stdout.txt. Returns the exit code.
  int Run(const std::string& args) {
    const std::string command = std::string(CORVELLA_COURSE_TOOL) + " " + args + " >" +
                                (root_ / "stdout.txt").string() + " 2>" +
                                (root_ / "stderr.txt").string();
    // The command goes through the shell with both streams redirected; a run ended by a signal
    // gives -1, which no exit code can equal.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Path(const std::string& name) { return (root_ / name).string(); }

  fs::path root_;
};

TEST_F(CourseTool, BuildListDump) {
  ASSERT_EQ(Run("build " + Path("course") + " --pack " + Path("out/c.pack") + " --cpp " +
                Path("out/c.cpp")),
            0)
      << Read("stderr.txt");
  // 245 lessons of two paragraphs each make 490.
  EXPECT_NE(Read("stdout.txt").find("built 245 lessons (490 paragraphs) and the index (2 entries)"),
            std::string::npos);
  EXPECT_NE(Read("out/c.cpp").find("{32767, kResource32767}"), std::string::npos);

  ASSERT_EQ(Run("list " + Path("out/c.pack")), 0);
  const std::string list = Read("stdout.txt");
  // Each line gives the lesson and its resource number, 1000 plus the lesson (1 gives 1001); the
  // index is 32767, and the total is 245 lessons plus the index, 246.
  EXPECT_NE(list.find("\n1            1001"), std::string::npos) << list;
  EXPECT_NE(list.find("\nindex       32767"), std::string::npos) << list;
  EXPECT_NE(list.find("\ntotal         246"), std::string::npos) << list;

  ASSERT_EQ(Run("dump " + Path("out/c.pack") + " 17"), 0);
  // Dumping returns the lesson's source text byte for byte, as the build read it.
  EXPECT_EQ(Read("stdout.txt"), Read("course/lesson-017.txt"));
  ASSERT_EQ(Run("dump " + Path("out/c.pack") + " index"), 0);
  EXPECT_EQ(Read("stdout.txt"), Read("course/index.txt"));
  // A lesson past the course exits with 2; a file that is not a pack exits with 1 and says so on
  // stderr.
  EXPECT_EQ(Run("dump " + Path("out/c.pack") + " 246"), 2);
  EXPECT_EQ(Run("dump " + Path("course/index.txt") + " 1"), 1);
  EXPECT_NE(Read("stderr.txt").find("not a course pack"), std::string::npos);
}

TEST_F(CourseTool, ListNamesTheDamagedStreamAndListsTheRest) {
  ASSERT_EQ(Run("build " + Path("course") + " --pack " + Path("out/c.pack")), 0);
  const std::string bytes = Read("out/c.pack");
  std::vector<course::PackedResource> resources;
  std::string error;
  // Reading the pack and writing it back lets single resources be damaged while the pack itself
  // stays readable.
  ASSERT_TRUE(course::ReadPack(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &resources,
      &error));
  // Lesson 5 claims more plain bytes than its stream gives; lesson 9's
  // container is cut short.
  resources[4].bytes[9] = static_cast<std::uint8_t>(resources[4].bytes[9] + 40);
  // resources[4] is lesson 5 and resources[8] lesson 9, as the messages below name them.
  resources[8].bytes.resize(12);
  const std::vector<std::uint8_t> damaged = course::WritePack(resources);
  Write("out/d.pack", std::string(damaged.begin(), damaged.end()));

  // The listing exits with 1 but still names all 246 resources, with the damaged entry marked and
  // the next lesson listed after it.
  EXPECT_EQ(Run("list " + Path("out/d.pack")), 1);
  const std::string faults = Read("stderr.txt");
  EXPECT_NE(faults.find("lesson 5 (resource 1005): its compressed stream is damaged"),
            std::string::npos) << faults;
  EXPECT_NE(faults.find("lesson 9 (resource 1009): its container is damaged"), std::string::npos)
      << faults;
  const std::string list = Read("stdout.txt");
  EXPECT_NE(list.find("\n5            1005"), std::string::npos) << list;
  EXPECT_NE(list.find("damaged\n6            1006"), std::string::npos) << list;
  EXPECT_NE(list.find("\ntotal         246"), std::string::npos) << list;
  EXPECT_EQ(Run("dump " + Path("out/d.pack") + " 5"), 1);
  EXPECT_NE(Read("stderr.txt").find("lesson 5 (resource 1005): its compressed stream is damaged"),
            std::string::npos);
}

TEST_F(CourseTool, AFailedBuildLeavesTheOldOutputsAlone) {
  Write("out/c.pack", "old pack");
  Write("out/c.cpp", "old source");
  Write("course/lesson-100.txt", "centre: \xD7\x90\ntext: \xE2\x80\x94\n");
  EXPECT_EQ(Run("build " + Path("course") + " --pack " + Path("out/c.pack") + " --cpp " +
                Path("out/c.cpp")),
            1);
  EXPECT_NE(Read("stderr.txt").find("lesson-100.txt:2:7: U+2014 cannot be stored in BookCode"),
            std::string::npos)
      << Read("stderr.txt");
  EXPECT_EQ(Read("out/c.pack"), "old pack");
  EXPECT_EQ(Read("out/c.cpp"), "old source");
  // Only the two old files remain: a failed build leaves no temporary output beside them.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root_ / "out")) ++files;
  EXPECT_EQ(files, 2);

  // An output that cannot be written: the build fails and leaves nothing.
  Write("course/lesson-100.txt", "centre: \xD7\x90\n");
  // An output in a folder that does not exist fails the build, and the folder is not created.
  EXPECT_EQ(Run("build " + Path("course") + " --pack " + Path("missing/c.pack")), 1);
  EXPECT_FALSE(fs::exists(root_ / "missing"));
}

TEST_F(CourseTool, CompressAndDecompressRawStreams) {
  std::string plain;
  // 300 rounds of a short pattern, with bytes 0x01, 0x80 and 0xFF, repeat enough to compress.
  for (int i = 0; i < 300; ++i) plain += "abc " + std::to_string(i % 17) + "\x01\x80\xFF ";
  Write("plain.bin", plain);
  ASSERT_EQ(Run("compress " + Path("plain.bin") + " " + Path("packed.bin")), 0);
  EXPECT_LT(Read("packed.bin").size(), plain.size());
  ASSERT_EQ(Run("decompress " + Path("packed.bin") + " " + Path("again.bin")), 0);
  EXPECT_EQ(Read("again.bin"), plain);
  // --length must match the decoded size exactly: one byte more fails and writes no file, and 10
  // fails too.
  ASSERT_EQ(Run("decompress " + Path("packed.bin") + " " + Path("again2.bin") + " --length " +
                std::to_string(plain.size())),
            0);
  EXPECT_EQ(Read("again2.bin"), plain);
  EXPECT_EQ(Run("decompress " + Path("packed.bin") + " " + Path("short.bin") + " --length " +
                std::to_string(plain.size() + 1)),
            1);
  EXPECT_FALSE(fs::exists(root_ / "short.bin"));
  EXPECT_EQ(Run("decompress " + Path("packed.bin") + " " + Path("long.bin") + " --length 10"), 1);
}

TEST_F(CourseTool, Usage) {
  // Usage errors exit with 2: no command, an unknown command, or a build with no --pack; --help
  // exits with 0 and prints the usage.
  EXPECT_EQ(Run(""), 2);
  EXPECT_EQ(Run("frobnicate"), 2);
  EXPECT_EQ(Run("build " + Path("course")), 2);
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_NE(Read("stdout.txt").find("corvella-course build COURSE_FOLDER"), std::string::npos);
}

}  // namespace
