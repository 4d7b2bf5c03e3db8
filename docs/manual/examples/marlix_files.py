"""Read Marlix LMK and QMX files in plain Python, and convert a folder with marlix-cli."""
import pathlib
import re
import subprocess
import sys


def read_lmk(path):
    """Specimens of an LMK file as (id, [[x, y(, z)], ...]) pairs."""
    specimens = []
    lines = pathlib.Path(path).read_text(encoding="latin-1").splitlines()
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        key, _, value = line.partition("=")
        if key.upper() in ("LM", "LM3"):
            n = int(value.split()[0])
            points = [[float(v) for v in lines[i + 1 + k].split()] for k in range(n)]
            specimens.append([None, points])
            i += n
        elif key.upper() == "ID" and specimens:
            specimens[-1][0] = value.strip()  # a one-word ID ends with a blank
        i += 1
    return [(sid if sid is not None else str(pos), pts) for pos, (sid, pts) in enumerate(specimens)]


def fields(text):
    """Blank-separated fields; a field in double quotes may hold blanks ("" is one quote)."""
    return [q.replace('""', '"') if q or not plain else plain
            for q, plain in re.findall(r'"((?:[^"]|"")*)"|(\S+)', text)]


def read_qmx(path):
    """A one-matrix QMX file: (row labels, column labels, rows of values, dims)."""
    body = pathlib.Path(path).read_text(encoding="latin-1").splitlines()
    # Comments and empty lines come before the header; after it, a line may start with a quoted label.
    while not body[0].strip() or body[0].strip()[0] in "\"'":
        body.pop(0)
    header = body[0].split()
    rows, cols = header[1], header[2]
    n = int(rows.rstrip("LlBbEe"))
    k = int(cols.rstrip("Ll"))
    dims = next((int(f[4:]) for f in header[4:] if f.upper().startswith("DIM=")), 2)
    tokens = fields(" ".join(body[1:]))
    row_labels = tokens[:n] if rows[-1] in "Ll" else [str(r + 1) for r in range(n)]
    tokens = tokens[n:] if rows[-1] in "Ll" else tokens
    col_labels = tokens[:k] if cols[-1] in "Ll" else []
    tokens = tokens[k:] if cols[-1] in "Ll" else tokens
    values = [[float(v) for v in tokens[r * k:(r + 1) * k]] for r in range(n)]
    return row_labels, col_labels, values, dims


if __name__ == "__main__":
    folder, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.mkdir(exist_ok=True)
    for lmk in sorted(folder.glob("*.lmk")):
        qmx = out / (lmk.stem + ".qmx")
        done = subprocess.run(["marlix-cli", "--quiet", "--dim-header", "convert", "--labels", "id",
                               str(lmk), str(qmx)], capture_output=True, text=True)
        if done.returncode != 0:
            print(f"{lmk.name}: refused: {done.stderr.strip()}")
            continue
        labels, _, values, dims = read_qmx(qmx)
        first = read_lmk(lmk)[0]
        print(f"{lmk.name}: {len(values)} specimens, {len(values[0]) // dims} landmarks in {dims}-D;"
              f" first ID {labels[0]!r} (LMK: {first[0]!r}), x1 {values[0][0]} (LMK: {first[1][0][0]})")
