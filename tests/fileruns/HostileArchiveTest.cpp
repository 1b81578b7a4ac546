// Hostile and damaged archives through the real archive module: every item stays inside the
// output location, and each refusal prints its message and fails the run.
#include <filesystem>
#include <string>

#include "FileRunTestSupport.h"
#include "Orv7ZipIntf.h"

namespace fileruns {
namespace {

using Orv7ZiplibIntf::UncompressUsing7ZToFolder;

using Tree = std::map<std::string, std::string>;

// Runs zips with hostile names, links or damaged bytes through the folder extraction and checks
// what is printed, returned and left on disk. SetUp lays out two sibling folders, out_ for the
// output and outside_ with a file that must survive. A test writes its zip beside them,
// ExtractInto captures the run, and the test compares the message and the tree in out_ before
// ExpectOutsideUntouched looks at everything around it. Two parameterized subclasses feed tables
// of entry names and of header damages through the same steps.
class HostileArchiveTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    fs::create_directories(out_);
    fs::create_directories(outside_);
    testsupport::WriteFileText(outside_ / "target.txt", "precious");
  }

  // The folder text is a local copy because the extraction function takes a writable pointer. It
  // outlives the call, since Capture runs the lambda before this method returns.
  Outcome ExtractInto(const fs::path& zip) {
    std::basic_string<WCHAR> folder = Wide(out_);
    return Capture([&] {
      return UncompressUsing7ZToFolder(Wide(zip).c_str(), Orv7ZiplibIntf::CompressionTypeZip,
                                       folder.data());
    });
  }

  // What the refusal of an item prints: the output folder with its backslash, then the name.
  std::string Refused(const std::string& item) {
    // The item keeps the spelling of the zip, slashes included, so "../evil.txt" is expected as
    // the output folder, a backslash and then "../evil.txt".
    return "Error: Can not open output file" + out_.string() + "\\" + item;
  }

  // Nothing outside the output folder may change.
  void ExpectOutsideUntouched() {
    // Two places are checked because escapes land in different ones: a followed link ends in
    // outside_, while "../evil.txt" would appear directly in temp_. The second check looks at
    // names one level deep, so a test that leaves any other scratch file in temp_ fails here.
    EXPECT_EQ(ReadTree(outside_), Tree({{"target.txt", "precious"}}));
    for (const auto& entry : fs::directory_iterator(temp_.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "out" || name == "outside" || name.ends_with(".zip")) << name;
    }
  }

  const fs::path out_ = temp_ / "out";
  const fs::path outside_ = temp_ / "outside";
};

// The table fills these fields by position, so a new field belongs at the end with a default, or
// every row has to change.
struct HostileCase {
  const char* name;
  std::vector<ZipEntry> entries;
  int result;
  const char* printed_after_folder;  // "" or the item whose refusal is printed
  Tree tree;
  // Expected ahead of the refusal text. A row that sets delete_refused must spell this one out
  // first, as folder_then_file does with "".
  const char* printed_prefix = "";
  // Selects the "Can not delete output file" message, for an item whose place is taken by
  // something that is not removed, such as a folder.
  bool delete_refused = false;
};

class HostileZipTest : public HostileArchiveTest,
                       public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileZipTest, StaysInsideTheOutputFolder) {
  const HostileCase& c = GetParam();
  const fs::path zip = temp_ / "hostile.zip";
  MakeZip(zip, c.entries);
  const Outcome outcome = ExtractInto(zip);
  EXPECT_EQ(outcome.result, c.result);
  std::string expected = c.printed_prefix;
  // An empty item means that the run must print nothing. The comparison below is exact, so a
  // second message or trailing text also fails the test.
  if (c.printed_after_folder[0] != '\0') {
    expected += c.delete_refused ? "Error: Can not delete output file" + out_.string() + "\\" +
                                       c.printed_after_folder
                                 : Refused(c.printed_after_folder);
  }
  EXPECT_EQ(outcome.printed, expected);
  EXPECT_EQ(ReadTree(out_), c.tree);
  ExpectOutsideUntouched();
}

// Rows with result 0 are harmless look-alikes that must not be refused: dots inside longer names,
// a colon after more than one character, and duplicates, where the later data wins. An empty tree
// shows that a refused path creates no parents either: "sub/../../evil.txt" leaves no "sub". In
// link_entry_then_under_it the link entry becomes a plain file holding "../outside", since a real
// link would read back as "<link ../outside>"; the item below it then fails because its parent is
// a file.
INSTANTIATE_TEST_SUITE_P(
    Entries, HostileZipTest,
    testing::Values(
        HostileCase{"dotdot",
                    {{.name = "ok.txt", .data = "a"}, {.name = "../evil.txt", .data = "x"}},
                    1,
                    "../evil.txt",
                    {{"ok.txt", "a"}}},
        HostileCase{"nested_dotdot",
                    {{.name = "sub/../../evil.txt", .data = "x"}},
                    1,
                    "sub/../../evil.txt",
                    {}},
        HostileCase{"backslash_dotdot",
                    {{.name = R"(a\..\..\evil.txt)", .data = "x"}},
                    1,
                    R"(a\..\..\evil.txt)",
                    {}},
        HostileCase{"absolute", {{.name = "/tmp/abs.txt", .data = "x"}}, 1, "/tmp/abs.txt", {}},
        // Folder entries that are nothing but slashes name the root, not the folder itself.
        HostileCase{"root_folder", {{.name = "/"}}, 1, "/", {}},
        HostileCase{"double_slash_folder", {{.name = "//"}}, 1, "/", {}},
        HostileCase{
            "backslash_rooted", {{.name = R"(\evil.txt)", .data = "x"}}, 1, R"(\evil.txt)", {}},
        HostileCase{"network",
                    {{.name = "//server/share/x.txt", .data = "x"}},
                    1,
                    "//server/share/x.txt",
                    {}},
        HostileCase{
            "extended", {{.name = R"(\\?\C:\x.txt)", .data = "x"}}, 1, R"(\\?\C:\x.txt)", {}},
        HostileCase{"drive", {{.name = "C:/drive.txt", .data = "x"}}, 1, "C:/drive.txt", {}},
        HostileCase{"drive_relative", {{.name = "c:drive.txt", .data = "x"}}, 1, "c:drive.txt", {}},
        HostileCase{"folder_then_file",
                    {{.name = "d/"}, {.name = "d", .data = "x"}},
                    1,
                    "d",
                    {{"d", "<dir>"}},
                    "",
                    true},
        HostileCase{"file_then_folder",
                    {{.name = "d", .data = "x"}, {.name = "d/"}, {.name = "d/x.txt", .data = "y"}},
                    1,
                    "d/x.txt",
                    {{"d", "x"}}},
        HostileCase{"link_entry_then_under_it",
                    {{.name = "link", .data = "../outside", .mode = 0120777},
                     {.name = "link/x.txt", .data = "under"}},
                    1,
                    "link/x.txt",
                    {{"link", "../outside"}}},
        HostileCase{"duplicates",
                    {{.name = "f.txt", .data = "one"}, {.name = "f.txt", .data = "two"}},
                    0,
                    "",
                    {{"f.txt", "two"}}},
        HostileCase{"colon_inside",
                    {{.name = "name:stream.txt", .data = "c"}},
                    0,
                    "",
                    {{"name:stream.txt", "c"}}},
        HostileCase{"dots_in_names",
                    {{.name = "..a/b..", .data = "n"}, {.name = ".../x", .data = "m"}},
                    0,
                    "",
                    {{"..a", "<dir>"}, {"..a/b..", "n"}, {"...", "<dir>"}, {".../x", "m"}}}),
    [](const testing::TestParamInfo<HostileCase>& param_info) {
      // The row's name becomes part of the test's name, so it must be unique and hold only
      // letters, digits and underscores.
      return std::string(param_info.param.name);
    });

TEST_F(HostileArchiveTest, EmptyNameIsRefused) {
  // Kept apart from the table: the refusal prints the output folder itself.
  const fs::path zip = temp_ / "empty.zip";
  // The table could not express this case, because an empty printed_after_folder there means that
  // no message is expected.
  MakeZip(zip, {{.name = "", .data = "x"}});
  const Outcome outcome = ExtractInto(zip);
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.printed, "Error: Can not open output file" + out_.string() + "\\");
}

// Relative link targets are resolved from the folder that holds the link, so "escape" needs one
// ".." and "real/esc" needs two to reach outside_.
TEST_F(HostileArchiveTest, LinksAlreadyOnDiskAreNotWrittenThrough) {
  fs::create_directory_symlink("../outside", out_ / "escape");
  fs::create_directories(out_ / "real");
  fs::create_directory_symlink("../../outside", out_ / "real" / "esc");
  struct Case {
    ZipEntry entry;
    const char* refused;
  };
  // The rows cover a link as direct parent, a link above a level that does not exist yet,
  // backslashes as separators, and a folder entry naming the link itself. That last one is printed
  // without its final slash.
  const Case cases[] = {{{.name = "escape/x.txt", .data = "x"}, "escape/x.txt"},
                        {{.name = "real/esc/deeper/x.txt", .data = "x"}, "real/esc/deeper/x.txt"},
                        {{.name = R"(real\esc\y.txt)", .data = "x"}, R"(real\esc\y.txt)"},
                        {{.name = "escape/"}, "escape"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.name);
    const fs::path zip = temp_ / "links.zip";
    MakeZip(zip, {c.entry});
    const Outcome outcome = ExtractInto(zip);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.printed, Refused(c.refused));
    ExpectOutsideUntouched();
  }
}

// Only the last level is a link here, so the item takes the link's place instead of being refused
// as it is when a parent is a link.
TEST_F(HostileArchiveTest, LinkInThePlaceOfAFileIsReplaced) {
  fs::create_symlink("../outside/target.txt", out_ / "f.txt");
  // The target does not exist, so following this link would create created.txt in outside_, which
  // the final check would find.
  fs::create_symlink("../outside/created.txt", out_ / "dangling.txt");
  // A name with a colon, beside a file named as its part before the colon, is looked up as a
  // stream of that file; the link is still found and replaced.
  testsupport::WriteFileText(out_ / "name", "base");
  fs::create_symlink("../outside/target.txt", out_ / "name:x.txt");
  const fs::path zip = temp_ / "replace.zip";
  MakeZip(zip, {{.name = "f.txt", .data = "new"},
                {.name = "dangling.txt", .data = "also new"},
                {.name = "name:x.txt", .data = "colon"}});
  const Outcome outcome = ExtractInto(zip);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.printed, "");
  // ReadTree shows a link as "<link TARGET>", so plain contents prove that each link became a
  // regular file and that "name" kept its own data.
  EXPECT_EQ(ReadTree(out_), Tree({{"f.txt", "new"},
                                  {"dangling.txt", "also new"},
                                  {"name", "base"},
                                  {"name:x.txt", "colon"}}));
  ExpectOutsideUntouched();
}

// The file run is given a file name, yet items of the zip go into that file's folder, so a link
// standing there must stop them too.
TEST_F(HostileArchiveTest, LinkUnderTheOutputFilesFolder) {
  fs::create_directory_symlink("../outside", out_ / "escape");
  const fs::path zip = temp_ / "filerun.zip";
  MakeZip(zip, {{.name = "escape/x.txt", .data = "x"}});
  std::basic_string<WCHAR> output = Wide(out_ / "x.bin");
  const Outcome outcome = Capture([&] {
    return Orv7ZiplibIntf::UncompressUsing7ZToFile(
        Wide(zip).c_str(), Orv7ZiplibIntf::CompressionTypeZip, output.data());
  });
  EXPECT_EQ(outcome.result, 1);
  // The file run puts nothing in front of the item: it is relative to the output folder.
  EXPECT_EQ(outcome.printed, "Error: Can not open output fileescape/x.txt");
  ExpectOutsideUntouched();
}

TEST_F(HostileArchiveTest, EncryptedEntryIsRefused) {
  testsupport::WriteFileText(temp_ / "secret.txt", "secret text");
  const fs::path zip = temp_ / "encrypted.zip";
  // The plain secret.txt is removed once it is zipped, as ExpectOutsideUntouched accepts only zips
  // beside the two folders.
  RunShell("cd " + testsupport::ShellQuote(temp_.path().string()) +
           " && zip -q -P password encrypted.zip secret.txt && rm secret.txt");
  const Outcome outcome = ExtractInto(zip);
  EXPECT_EQ(outcome.result, 1);
  // The expected text is exactly 30 characters long; whatever the message adds after it is left
  // open.
  EXPECT_EQ(outcome.printed.substr(0, 30), "Error: Password is not defined");
  // Nothing of the secret is written.
  for (const auto& [name, contents] : ReadTree(out_))
    EXPECT_EQ(contents, "") << name;
  ExpectOutsideUntouched();
}

// One compressed blob that a thousand directory entries name (56 KB naming 3 GiB): only its
// first entry is extracted, and the output stays that one entry's size.
TEST_F(HostileArchiveTest, OverlappingEntriesAreExtractedOnce) {
  const fs::path zip = temp_ / "overlapping.zip";
  RunShell("python3 " + testsupport::ShellQuote(ORV_ZIP_FIXTURES_SCRIPT) + " overlapping_bomb " +
           testsupport::ShellQuote(zip.string()));
  const Outcome outcome = ExtractInto(zip);
  EXPECT_EQ(outcome.result, 1);
  size_t refusals = 0;
  // Searching again from one past the last hit counts every occurrence. A thousand copies give 999
  // refusals after the first, and the enclosing entry brings the sum to 1000.
  for (size_t at = outcome.printed.find("Headers Error"); at != std::string::npos;
       at = outcome.printed.find("Headers Error", at + 1)) {
    ++refusals;
  }
  // Every copy after the first, and the entry whose data holds another entry's header.
  EXPECT_EQ(refusals, 1000u);
  uintmax_t written = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out_)) {
    if (entry.is_regular_file())
      written += entry.file_size();
  }
  // The bound of 4 MiB leaves 1 MiB above the 3 MiB of bomb0 for the other files, so a second
  // extracted copy would already exceed it.
  EXPECT_LE(written, uintmax_t{4} << 20);
  EXPECT_EQ(fs::file_size(out_ / "bomb0"), uintmax_t{3} << 20);
  // This entry must come out whole, which shows that the refusals do not end the run for other
  // items.
  const std::vector<uint8_t> inner = testsupport::ReadFileBytes(out_ / "inner");
  EXPECT_EQ(std::string(inner.begin(), inner.end()), "inner text");
  ExpectOutsideUntouched();
}

// Offsets of the fields that a damage changes, in the local header and the central header.
struct Damage {
  const char* name;
  // Both offsets count from the first byte of the header's signature, and the same field sits at a
  // different place in each header.
  size_t local_offset;
  size_t central_offset;
  // Overwrites the field in place, so the archive keeps its length and the offsets stored in it
  // stay valid.
  std::vector<uint8_t> bytes;
  const char* printed;
};

class DamagedZipTest : public HostileArchiveTest, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedZipTest, FailedItemFailsTheRun) {
  const Damage& d = GetParam();
  const fs::path zip = temp_ / "damaged.zip";
  MakeZip(zip, {{.name = "first.txt", .data = Repeat("first ", 500)},
                {.name = "second.txt", .data = "fine"}});
  auto bytes = testsupport::ReadFileBytes(zip);
  const std::string text(bytes.begin(), bytes.end());
  // The first signature of each kind belongs to first.txt, because MakeZip keeps the order of the
  // entries. second.txt therefore stays undamaged.
  const size_t local = text.find("PK\x03\x04");
  const size_t central = text.find("PK\x01\x02");
  ASSERT_NE(local, std::string::npos);
  ASSERT_NE(central, std::string::npos);
  // Both headers get the same bytes, so the failure comes from the field's value and not from
  // headers that disagree. For "crc" that is local + 14 to 17 and central + 16 to 19. There is no
  // bounds check, so offsets must stay inside the headers.
  for (size_t i = 0; i < d.bytes.size(); ++i) {
    bytes[local + d.local_offset + i] = d.bytes[i];
    bytes[central + d.central_offset + i] = d.bytes[i];
  }
  testsupport::WriteFileBytes(zip, bytes);
  const Outcome outcome = ExtractInto(zip);
  // Extract itself goes on to the next item; the failed one decides the result.
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.printed, d.printed);
  const Tree tree = ReadTree(out_);
  // Only the presence of the failed file is required; its contents are left open.
  EXPECT_EQ(tree.count("first.txt"), 1u);
  EXPECT_EQ(tree.at("second.txt"), "fine");
  ExpectOutsideUntouched();
}

// The CRC row leaves the data readable and fails on comparing the checksum, while the method row
// names a compression method that is not supported.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedZipTest,
    testing::Values(Damage{"crc", 14, 16, {0x01, 0x02, 0x03, 0x04}, "  :  Error : CRC Failed"},
                    Damage{"method", 8, 10, {0x61, 0x00}, "  :  Error : Unsupported Method"}),
    [](const testing::TestParamInfo<Damage>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace fileruns
