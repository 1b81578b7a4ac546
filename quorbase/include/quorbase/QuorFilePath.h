// QuorFilePath: a file or folder path and the folder that holds it.
//
// Ownership: owns a copy of the path text. Thread safety: none needed; immutable.
#ifndef QUORBASE_QUORFILEPATH_H_
#define QUORBASE_QUORFILEPATH_H_

#include "quorbase/QuorBaseExport.h"
#include "quorbase/QuorString.h"

class QUORBASE_API QuorFilePath {
 public:
  // `path` names a folder when `is_folder` is true, else a file (or anything that sits in a
  // folder). A backslash and a slash both separate components.
  QuorFilePath(const QuorString& path, bool is_folder);
  ~QuorFilePath();

  // The folder of the path, as text without a final separator except for a root:
  // - a file path: the text before its last separator, "a\b\c.txt" -> "a\b", "a//c" -> "a";
  // - a folder path: the path itself, "a\b\" -> "a\b";
  // - a root stays a root: "\x" -> "\", "/x" -> "/", "C:\x" -> "C:\", "C:\" -> "C:\";
  // - a bare file name (no separator), "x.txt" or "C:x.txt": "." (the current folder);
  // - an empty (or null) path: the empty text, which names no folder.
  // Nothing is resolved against the disk: "." and ".." stay as written.
  QuorString GetDirectory() const;

  const QuorString& Path() const { return path_; }
  bool IsFolder() const { return is_folder_; }

 private:
  QuorString path_;
  bool is_folder_;
};

#endif  // QUORBASE_QUORFILEPATH_H_
