"""Writes a zip with Python's zipfile from a description of its entries.

Usage: make_zip.py OUT.zip ENTRIES.json

ENTRIES.json is a list of entries, written in that order, each an object with
  name    the entry's name, any text (the empty one included; a final '/' makes a folder)
  data    its contents as text (UTF-8), default ""
  file    a file whose bytes are its contents instead (for binary data), relative to the
          folder of ENTRIES.json
  mode    a Unix mode for the high bits of the external attributes (0o120777: a symbolic link)
  stored  true to store the data instead of deflating it
  date    the DOS date and time as [year, month, day, hour, minute, second],
          default [2020, 5, 17, 10, 20, 30]
  dos     DOS attribute bits, default 0
"""
import json
import os
import sys
import zipfile


class Info(zipfile.ZipInfo):
    def is_dir(self):
        return self.filename.endswith('/')


def main():
    out, description = sys.argv[1], sys.argv[2]
    with open(description, encoding='utf-8') as f:
        entries = json.load(f)
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        for entry in entries:
            info = Info(entry['name'], tuple(entry.get('date', (2020, 5, 17, 10, 20, 30))))
            info.compress_type = zipfile.ZIP_STORED if entry.get('stored') else zipfile.ZIP_DEFLATED
            info.external_attr = entry.get('dos', 0)
            if entry.get('mode') is not None:
                info.create_system = 3
                info.external_attr |= entry['mode'] << 16
            if 'file' in entry:
                with open(os.path.join(os.path.dirname(description), entry['file']), 'rb') as source:
                    contents = source.read()
            else:
                contents = entry.get('data', '').encode()
            with z.open(info, 'w') as data:
                data.write(contents)


if __name__ == '__main__':
    main()
