#!/usr/bin/env bash
# Lints the host's C++ (src/, tests/): clang-format (.clang-format) must leave every file as it is
# and clang-tidy (.clang-tidy) must find nothing in any translation unit, the fuzz targets
# included. Prints only findings and exits non-zero on any.
#
# The compile databases come from configure-only CMake runs in build-lint (nothing is built: the
# one generated header the sources include, profile_data.h, is written while configuring). The
# embedded interface is not needed either: a stand-in dist folder lets the configure pass.
#
# clang-tidy costs seconds per file, nearly all of it parsing the toolkit and library headers, so
# a file is checked again only when its inputs change: its text, the project headers it reaches,
# its compile command, .clang-tidy and the clang-tidy version. A clean result leaves a mark in the
# user's cache (like ccache's, it serves every clone on the machine: the key holds no clone's
# path), so a fresh clone checks only what differs from one already checked. LINT_FRESH=1 ignores
# the marks; `--fix-format` rewrites the files clang-format owns and does nothing else.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
lint="${LINT_BUILD:-$root/build-lint}"
jobs="${JOBS:-$(nproc)}"
clang_format="${CLANG_FORMAT:-clang-format}"
clang_tidy="${CLANG_TIDY:-clang-tidy}"
marks="${CORVANTA_TIDY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvanta/clang-tidy-passed}"
cd "$root"

status=0

mapfile -d '' files < <(find src tests -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.c' \) -print0 | sort -z)
if [ "${1:-}" = "--fix-format" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 16 "$clang_format" -i
  exit 0
fi
if ! printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 16 "$clang_format" --dry-run --Werror; then
  echo "lint-cpp: formatting differs from .clang-format (fix with: clang-format -i <file>)" >&2
  status=1
fi

mkdir -p "$lint/dist-stub"
[ -f "$lint/dist-stub/index.html" ] || echo '<!doctype html>' >"$lint/dist-stub/index.html"
configure() {
  local log
  if ! log=$(cmake "$@" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON 2>&1); then
    printf '%s\n' "$log" >&2
    echo "lint-cpp: cmake configure failed" >&2
    exit 2
  fi
}
configure -S . -B "$lint/host" -DCORVANTA_PROFILE="${PROFILE:-local}" -DCORVANTA_DIST="$lint/dist-stub" -DCORVANTA_BENCH=OFF
# The fuzz targets exist only in the clang build with the sanitizers (.ci/asan_build.sh).
configure -S . -B "$lint/fuzz-host" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" -DCMAKE_C_COMPILER="${FUZZ_CC:-clang}" \
  -DCORVANTA_ASAN=ON -DCORVANTA_FUZZ=ON -DCORVANTA_PROFILE="${PROFILE:-local}" -DCORVANTA_DIST="$lint/dist-stub" -DCORVANTA_BENCH=OFF

python3 - "$root" "$lint" "$jobs" "$clang_tidy" "$marks" <<'EOF' || status=1
import concurrent.futures, hashlib, json, os, re, shlex, subprocess, sys, time

root, lint, jobs, tidy, marks = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
os.makedirs(marks, exist_ok=True)
fresh = os.environ.get("LINT_FRESH") == "1"
ours = re.compile(re.escape(root) + r"/(src|tests)/")

def sha(data):
    return hashlib.sha256(data).hexdigest()

read_cache = {}
def read(path):
    if path not in read_cache:
        with open(path, "rb") as f:
            read_cache[path] = f.read()
    return read_cache[path]

include_re = re.compile(rb'^\s*#\s*include\s*"([^"]+)"', re.M)

def project_inputs(path, dirs):
    """The file and every quoted include it reaches, found in the TU's own include folders."""
    seen, todo = set(), [path]
    while todo:
        p = todo.pop()
        if p in seen:
            continue
        seen.add(p)
        for name in include_re.findall(read(p)):
            name = name.decode()
            for d in [os.path.dirname(p)] + dirs:
                q = os.path.normpath(os.path.join(d, name))
                if os.path.isfile(q):
                    todo.append(q)
                    break
    return sorted(seen)

version = subprocess.run([tidy, "--version"], capture_output=True, text=True, check=True).stdout
config = read(os.path.join(root, ".clang-tidy"))
# One command per file: the fuzz build and the host's smaller libraries compile some files again,
# and clang-tidy would check a file once for each command the database holds for it.
entries = {}
for db in ("host", "fuzz-host"):
    for e in json.load(open(os.path.join(lint, db, "compile_commands.json"))):
        path = os.path.normpath(os.path.join(e["directory"], e["file"]))
        if ours.match(path) and path not in entries:
            entries[path] = dict(e, file=path)
merged = os.path.join(lint, "tidy-db")
os.makedirs(merged, exist_ok=True)
with open(os.path.join(merged, "compile_commands.json"), "w") as f:
    json.dump(list(entries.values()), f, indent=1)

units = []
for path, e in sorted(entries.items()):
    args = e.get("arguments") or shlex.split(e["command"])
    dirs = [a[2:] for a in args if a.startswith("-I")]
    dirs += [args[i + 1] for i, a in enumerate(args[:-1]) if a == "-isystem"]
    dirs = [d for d in dirs if d.startswith((root, lint))]
    # The clone's own paths are left out of the key, so every clone shares the marks.
    local = lambda text: text.replace(lint, "<lint>").replace(root, "<root>")
    h = hashlib.sha256()
    for part in (version.encode(), config, local(json.dumps(args)).encode()):
        h.update(sha(part).encode())
    for p in project_inputs(path, dirs):
        h.update(local(p).encode() + b"\0" + sha(read(p)).encode())
    units.append((path, merged, h.hexdigest()))

noise = re.compile(r"^\d+ warnings?( and \d+ errors?)? generated\.$|^Suppressed \d+ warnings|^Use -header-filter|^Use -system-headers")

def check(unit):
    path, db, key = unit
    mark = os.path.join(marks, key)
    if not fresh and os.path.exists(mark):
        os.utime(mark)
        return True, ""
    r = subprocess.run([tidy, "-p", db, "--quiet", "--header-filter=^" + re.escape(root) + "/(src|tests)/", path],
                       capture_output=True, text=True)
    err = "\n".join(l for l in r.stderr.splitlines() if l.strip() and not noise.match(l))
    out = (r.stdout + ("\n" + err if err else "")).strip()
    ok = r.returncode == 0 and not out
    if ok:
        open(mark, "w").close()
    return ok, out

# Marks no clone has used for a month are of no further use.
month_ago = time.time() - 30 * 86400
for name in os.listdir(marks):
    try:
        if os.path.getmtime(os.path.join(marks, name)) < month_ago:
            os.remove(os.path.join(marks, name))
    except OSError:
        pass

failed = 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for ok, out in pool.map(check, units):
        if not ok:
            failed += 1
            print(out or "clang-tidy failed", flush=True)
if failed:
    print(f"lint-cpp: clang-tidy found problems in {failed} of {len(units)} files", file=sys.stderr)
    sys.exit(1)
EOF

exit "$status"
