"""Reads a workbook with openpyxl, an independent reader, and prints the cells of its one sheet as
read_xls.py prints a worksheet's:

    ROW COL text VALUE      (a text)
    ROW COL number VALUE    (a number, as "%.17g")

Exits non-zero (with openpyxl's message) when the file cannot be read.
"""
import sys

import openpyxl


def main(path):
    book = openpyxl.load_workbook(path, read_only=True)
    if len(book.worksheets) != 1:
        sys.exit("expected one sheet, found %d" % len(book.worksheets))
    out = []
    for r, row in enumerate(book.worksheets[0].iter_rows(values_only=True), start=1):
        for c, value in enumerate(row, start=1):
            if value is None:
                continue
            if isinstance(value, str):
                out.append("%d %d text %s" % (r, c, value))
            elif isinstance(value, (int, float)) and not isinstance(value, bool):
                out.append("%d %d number %.17g" % (r, c, value))
            else:
                sys.exit("cell %d %d holds %r" % (r, c, value))
    sys.stdout.write("".join(line + "\n" for line in out))


if __name__ == "__main__":
    main(sys.argv[1])
