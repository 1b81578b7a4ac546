// Helpers of the file and folder run tests.
#include "FileRunTestSupport.h"

#include <fstream>

namespace fileruns {

std::basic_string<WCHAR> Wide(const fs::path& path) {
  return testsupport::Utf16(path.string());
}

Outcome Capture(const std::function<int()>& call) {
  Outcome outcome;
  outcome.printed = testsupport::CaptureStdout([&] { outcome.result = call(); });
  return outcome;
}

std::map<std::string, std::string> ReadTree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).generic_string();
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
        summary.append(std::to_string(std::hash<std::string>()(contents)));
        summary.push_back('>');
        contents = summary;
      }
      tree[name] = contents;
    }
  }
  return tree;
}

void MakeZipWithPython(const fs::path& zip, const std::string& body) {
  const fs::path script = zip.string() + ".py";
  std::string indented;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos)
      end = body.size();
    indented += "    " + body.substr(start, end - start) + "\n";
    start = end + 1;
  }
  testsupport::WriteFileText(
      script,
      "import sys, zipfile\n"
      "class Info(zipfile.ZipInfo):\n"
      "    def is_dir(self):\n"
      "        return self.filename.endswith('/')\n"
      "def entry(name, data=b'', mode=None, method=zipfile.ZIP_DEFLATED,\n"
      "          date=(2020, 5, 17, 10, 20, 30), dos=0):\n"
      "    info = Info(name, date)\n"
      "    info.compress_type = method\n"
      "    info.external_attr = dos\n"
      "    if mode is not None:\n"
      "        info.create_system = 3\n"
      "        info.external_attr |= mode << 16\n"
      "    if isinstance(data, str):\n"
      "        data = data.encode()\n"
      "    with z.open(info, 'w') as out:\n"
      "        out.write(data)\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n" +
          indented + "    pass\n");
  RunShell("python3 " + testsupport::ShellQuote(script.string()) + " " +
           testsupport::ShellQuote(zip.string()));
  fs::remove(script);
}

void RunShell(const std::string& command) {
  ASSERT_EQ(testsupport::RunCommand(command), 0) << command;
}

int OpenDescriptorCount() {
  return testsupport::OpenHandleCount();
}

void ExpectNoFileOpenUnder(const fs::path& root) {
  std::error_code error;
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
  fs::current_path(start_directory_);
}

}  // namespace fileruns
