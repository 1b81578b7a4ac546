// Helpers of the file and folder run tests.
#include "FileRunTestSupport.h"

#include <cstdio>
#include <fstream>

namespace fileruns {

// Gives the run tests their shared tools: running a call with its printed text captured, turning a
// folder into a map that can be compared, building zips through a Python script, and a fixture
// that checks what a run leaves behind. SetUp records the working directory and the number of open
// descriptors, and TearDown compares both after the test body. EnterDirectory updates the recorded
// directory, so a deliberate change is not taken for a fault of the run.
std::basic_string<WCHAR> Wide(const fs::path& path) {
  return testsupport::Utf16(path.string());
}

Outcome Capture(const std::function<int()>& call) {
  Outcome outcome;
  // The result leaves the lambda through the reference to outcome, while the text is
  // CaptureStdout's return value.
  outcome.printed = testsupport::CaptureStdout([&] { outcome.result = call(); });
  return outcome;
}

// Keys are relative to the root, with forward slashes, such as "sub/b.txt". An empty folder gives
// an empty map, and a missing one throws, so callers check for existence first where it is in
// doubt.
std::map<std::string, std::string> ReadTree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).generic_string();
    // Links are tested first because is_directory follows them and would show a link to a folder
    // as "<dir>".
    if (entry.is_symlink()) {
      tree[name] = "<link " + fs::read_symlink(entry.path()).string() + ">";
    } else if (entry.is_directory()) {
      tree[name] = "<dir>";
    } else {
      const auto bytes = testsupport::ReadFileBytes(entry.path());
      std::string contents(bytes.begin(), bytes.end());
      // Large contents are compared by size and digest, so that a failure stays readable.
      if (contents.size() > 64) {
        std::string summary(1, '<');
        summary.append(std::to_string(contents.size()));
        summary.append(" bytes, digest ");
        // std::hash is consistent only within one run of the program, so compare such summaries
        // with another ReadTree result, not with a literal.
        summary.append(std::to_string(std::hash<std::string>()(contents)));
        summary.push_back('>');
        contents = summary;
      }
      tree[name] = contents;
    }
  }
  return tree;
}

namespace {

// `text` as a JSON string.
std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(c));
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

}  // namespace

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i)
    repeated += text;
  return repeated;
}

void MakeZip(const fs::path& zip, const std::vector<ZipEntry>& entries) {
  std::string json = "[";
  for (const ZipEntry& entry : entries) {
    // The text starts as "[" with length 1, so the comma is written from the second entry on.
    if (json.size() > 1)
      json += ",";
    json += "{\"name\": " + JsonString(entry.name) + ", \"data\": " + JsonString(entry.data) +
            ", \"dos\": " + std::to_string(entry.dos) +
            ", \"stored\": " + (entry.stored ? "true" : "false") + ", \"date\": [";
    for (size_t i = 0; i < entry.date.size(); ++i)
      json += (i > 0 ? ", " : "") + std::to_string(entry.date[i]);
    json += "]";
    if (entry.mode)
      json += ", \"mode\": " + std::to_string(*entry.mode);
    // Relative to the description's folder, which names the same file on the host that runs
    // python3 (a Wine build's paths are not the host's).
    if (!entry.file.empty())
      json +=
          ", \"file\": " + JsonString(fs::relative(entry.file, zip.parent_path()).generic_string());
    json += "}";
  }
  json += "]";
  const fs::path description = zip.string() + ".json";
  testsupport::WriteFileText(description, json);
  // By its generic name: the script runs under the host's python3, also from a Windows build.
  const std::string script = (fs::path(__FILE__).parent_path() / "make_zip.py").generic_string();
  RunShell("python3 " + testsupport::ShellQuote(script) + " " +
           testsupport::ShellQuote(zip.string()) + " " +
           testsupport::ShellQuote(description.string()));
  // Tests that count or list the folder's entries would otherwise find the description too.
  fs::remove(description);
}

void RunShell(const std::string& command) {
  // A failed ASSERT returns from this function alone; the calling test is marked as failed but
  // goes on.
  ASSERT_EQ(testsupport::RunCommand(command), 0) << command;
}

int OpenDescriptorCount() {
  return testsupport::OpenHandleCount();
}

void ExpectNoFileOpenUnder(const fs::path& root) {
  std::error_code error;
  // With an error code the iterator does not throw: an error ends the loop and is reported after
  // it.
  for (auto it = fs::recursive_directory_iterator(root, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (fs::is_regular_file(it->symlink_status())) {
      EXPECT_FALSE(testsupport::IsFileOpen(it->path())) << "left open: " << it->path();
    }
  }
  EXPECT_FALSE(error) << "cannot list " << root << ": " << error.message();
}

void RunTest::EnterDirectory(const fs::path& directory) {
  fs::current_path(directory);
  // Read back rather than copied, because the system may spell the path differently and TearDown
  // compares with this form.
  expected_directory_ = fs::current_path();
}

void RunTest::SetUp() {
  start_directory_ = fs::current_path();
  expected_directory_ = start_directory_;
  start_descriptors_ = OpenDescriptorCount();
}

void RunTest::TearDown() {
  EXPECT_EQ(fs::current_path(), expected_directory_) << "the working directory changed";
  EXPECT_EQ(OpenDescriptorCount(), start_descriptors_) << "a file was left open";
  ExpectNoFileOpenUnder(temp_.path());
  // Comes last, since going back earlier would hide a changed directory from the first check.
  fs::current_path(start_directory_);
}

}  // namespace fileruns
