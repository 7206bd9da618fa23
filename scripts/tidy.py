#!/usr/bin/env python3
"""Runs clang-tidy (.clang-tidy) over every source file of a build, in parallel; fails on any finding.

    scripts/tidy.py [--build build-test] [--jobs N] [--no-cache] [FILE ...]

The files are those of the build's compile_commands.json that belong to the repository (generated
moc/autogen files and the build folder itself are left out); FILE limits the run to those files.
Findings are reported for the project's own headers as well, never for Qt's, GoogleTest's or the
build's generated ones.

A file that passed is remembered (in <build>/tidy-cache) by a digest of its compile command, the
text of the file and of every header it includes (as the build's dependency record lists them;
comments count, so does a NOLINT), every .clang-tidy and the clang-tidy version; it is checked again
only when one of them changes. A fresh build folder checks everything.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLANG_TIDY = os.environ.get("CLANG_TIDY", "clang-tidy")


def repository_files():
    """The repository's files (tracked or new, not ignored), relative to its top."""
    out = subprocess.run(["git", "-c", "core.quotePath=false", "ls-files", "--cached", "--others",
                          "--exclude-standard"], cwd=ROOT, check=True, capture_output=True, text=True).stdout
    return out.splitlines()


def compile_args(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def preprocess_args(args):
    """The compile command turned into "preprocess to stdout, keep comments"."""
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            continue
        if a in ("-c",) or a.startswith("-o"):
            continue
        out.append(a)
    return out + ["-E", "-C", "-o", "-"]


def object_of(args):
    for i, a in enumerate(args[:-1]):
        if a == "-o":
            return args[i + 1]
    return None


def ninja_deps(build):
    """Object file (as the build names it) -> the files its compile read, from ninja's record."""
    proc = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True, errors="replace")
    deps, current = {}, None
    for line in proc.stdout.splitlines():
        if line and not line.startswith(" "):
            obj, _, state = line.partition(": #deps")
            current = [] if state.rstrip().endswith("(VALID)") else None
            if current is not None:
                deps[obj] = current
        elif line.strip() and current is not None:
            current.append(line.strip())
    return deps


class FileDigests:
    def __init__(self):
        self.known = {}

    def __call__(self, path):
        if path not in self.known:
            try:
                with open(path, "rb") as f:
                    self.known[path] = hashlib.sha256(f.read()).digest()
            except OSError:
                self.known[path] = None
        return self.known[path]


def digest(entry, salt, deps, files):
    args = compile_args(entry)
    read = deps.get(object_of(args) or "")
    if read:
        h = hashlib.sha256(salt)
        h.update("\0".join(args).encode())
        for p in read:
            d = files(os.path.join(entry["directory"], p))
            if d is None:
                break
            h.update(p.encode() + d)
        else:
            return h.hexdigest()
    # No usable dependency record: the preprocessed text, comments kept, stands in for it.
    pre = subprocess.run(preprocess_args(args), cwd=entry["directory"], capture_output=True)
    if pre.returncode != 0:
        return None
    h = hashlib.sha256(salt)
    h.update("\0".join(args).encode())
    h.update(pre.stdout)
    return h.hexdigest()


def check(entry, build, header_filter, cache_dir, salt, deps, files):
    path = entry["file"]
    key = digest(entry, salt, deps, files) if cache_dir else None
    stamp = os.path.join(cache_dir, key) if key else None
    if stamp and os.path.exists(stamp):
        return path, True, "", True
    proc = subprocess.run([CLANG_TIDY, "-p", build, "--quiet", "--warnings-as-errors=*",
                           "--header-filter=" + header_filter, path],
                          cwd=ROOT, capture_output=True, text=True, errors="replace")
    text = proc.stdout + proc.stderr
    ok = proc.returncode == 0 and " warning: " not in text and " error: " not in text
    if ok and stamp:
        with open(stamp, "w"):
            pass
    return path, ok, text, False


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build-test")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--no-cache", action="store_true")
    ap.add_argument("files", nargs="*")
    opt = ap.parse_args()

    build = os.path.abspath(os.path.join(ROOT, opt.build))
    db_path = os.path.join(build, "compile_commands.json")
    if not os.path.exists(db_path):
        sys.exit(f"tidy: no {db_path}; configure the test build first (make test-build)")
    with open(db_path, encoding="utf-8") as f:
        db = json.load(f)

    wanted = {os.path.abspath(p) for p in opt.files}
    entries, seen = [], set()
    for e in db:
        path = os.path.normpath(os.path.join(e["directory"], e["file"]))
        if not path.startswith(ROOT + os.sep) or path.startswith(build + os.sep) or "_autogen" in path:
            continue
        if (wanted and path not in wanted) or path in seen:
            continue
        seen.add(path)
        entries.append(dict(e, file=path))
    if wanted and len(entries) != len(wanted):
        missing = sorted(wanted - seen)
        sys.exit("tidy: not in the build's compile database: " + " ".join(missing))

    repo_files = repository_files()
    folders = sorted({p.split("/", 1)[0] for p in repo_files if "/" in p} - {os.path.relpath(build, ROOT)})
    header_filter = "^" + re.escape(ROOT) + "/(" + "|".join(re.escape(d) for d in folders) + ")/"

    cache_dir = None
    salt = b""
    if not opt.no_cache:
        cache_dir = os.path.join(build, "tidy-cache")
        os.makedirs(cache_dir, exist_ok=True)
        salt = subprocess.run([CLANG_TIDY, "--version"], capture_output=True).stdout + header_filter.encode()
        for p in sorted(p for p in repo_files if os.path.basename(p) == ".clang-tidy"):
            with open(os.path.join(ROOT, p), "rb") as f:
                salt += p.encode() + b"\0" + f.read()

    started = time.monotonic()
    failed, cached = [], 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opt.jobs)) as pool:
        deps, files = (ninja_deps(build), FileDigests()) if cache_dir else ({}, None)
        jobs = [pool.submit(check, e, build, header_filter, cache_dir, salt, deps, files) for e in entries]
        for job in concurrent.futures.as_completed(jobs):
            path, ok, text, was_cached = job.result()
            cached += was_cached
            if not ok:
                failed.append(path)
                sys.stdout.write(text if text.endswith("\n") else text + "\n")
                sys.stdout.flush()

    seconds = time.monotonic() - started
    print(f"tidy: {len(entries)} files ({cached} unchanged since they passed), {seconds:.0f} s")
    if failed:
        print(f"tidy: findings in {len(failed)} files:")
        for p in sorted(failed):
            print("  " + os.path.relpath(p, ROOT))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
