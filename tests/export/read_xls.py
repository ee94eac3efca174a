"""Reads a worksheet with xlrd, an independent reader, and prints its cells one per line:

    ROW COL text VALUE      (a label)
    ROW COL number VALUE    (an integer or number cell, the value as "%.17g")

ROW and COL start at 1; cells are printed row by row, empty cells skipped. Exits non-zero (with
xlrd's message) when the file cannot be read.
"""
import sys

import xlrd


def main(path):
    # No CODEPAGE record is written, so the single-byte texts are read as Windows-1252; xlrd's
    # notes go to stderr, keeping stdout for the cells.
    book = xlrd.open_workbook(path, logfile=sys.stderr, encoding_override="cp1252")
    if book.nsheets != 1:
        sys.exit("expected one sheet, found %d" % book.nsheets)
    sheet = book.sheet_by_index(0)
    out = []
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            if cell.ctype == xlrd.XL_CELL_TEXT:
                out.append("%d %d text %s" % (r + 1, c + 1, cell.value))
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                out.append("%d %d number %.17g" % (r + 1, c + 1, cell.value))
            else:
                out.append("%d %d type%d %r" % (r + 1, c + 1, cell.ctype, cell.value))
    sys.stdout.write("".join(line + "\n" for line in out))


if __name__ == "__main__":
    main(sys.argv[1])
