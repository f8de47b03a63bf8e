#!/usr/bin/env python3
"""Runs the benchmark suites and writes bench/RESULTS.md.

Every row puts our figure beside its reference measured in the same run and
their ratio. A suite that fails or times out leaves its rows marked missing;
this script never fails the build.
"""
import argparse
import datetime
import json
import os
import platform
import subprocess
import sys

SUITES = ["listing", "voucher", "posting", "edit", "grid", "statement", "preview", "startup", "export", "import", "recurring", "charts", "year_report", "budgets", "server", "search", "entries_window"]

# The quick suites run several times over and each side's median is taken: on
# a shared machine a single run of either can land in different weather. (The
# repetitions are not interleaved: each switch would reopen a ledger cold.)
REPETITIONS = {"listing": 7, "voucher": 7, "posting": 5, "edit": 5, "startup": 5, "charts": 3, "year_report": 3, "recurring": 5, "budgets": 7, "server": 5,
               "search": 5}


def run_suite(build, suite, timeout):
    exe = os.path.join(build, "bin", "bench_" + suite)
    out_dir = os.path.join(build, "bench-results")
    os.makedirs(out_dir, exist_ok=True)
    out = os.path.join(out_dir, suite + ".json")
    if os.path.exists(out):
        os.remove(out)
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env.setdefault("LANG", "C.UTF-8")
    env.setdefault("LC_ALL", "C.UTF-8")
    env.setdefault("TZ", "Asia/Shanghai")
    print(f"== bench_{suite}", flush=True)
    try:
        command = [exe, "--benchmark_out=" + out, "--benchmark_out_format=json"]
        if suite in REPETITIONS:
            command += ["--benchmark_repetitions=%d" % REPETITIONS[suite]]
        subprocess.run(command, env=env, timeout=timeout, check=False)
    except (OSError, subprocess.TimeoutExpired) as error:
        print(f"bench_{suite}: {error}", file=sys.stderr)
    try:
        with open(out, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {"benchmarks": []}


def collect(results):
    """{(row, case, side): entry} from every suite's JSON: the median of a
    repeated benchmark, else its one run."""
    table = {}
    medians = {}
    for data in results.values():
        for entry in data.get("benchmarks", []):
            if entry.get("error_occurred"):
                continue
            parts = entry.get("run_name", entry["name"]).split("/")
            if len(parts) < 3:
                continue
            key = (parts[0], parts[1], parts[2])
            if entry.get("run_type") == "aggregate":
                if entry.get("aggregate_name") == "median":
                    medians[key] = entry
            else:
                table[key] = entry
    table.update(medians)
    return table


def ms(entry):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry.get("time_unit", "ns")]
    return entry["real_time"] * scale


def fmt(value, digits=2):
    if value is None:
        return "missing"
    if abs(value) >= 100:
        return f"{value:.0f}"
    return f"{value:.{digits}f}"


def ratio(ours, ref):
    return None if ours is None or ref in (None, 0) else ours / ref


def verdict(ok):
    return "—" if ok is None else ("yes" if ok else "**no**")


class Report:
    def __init__(self, table):
        self.t = table
        self.rows = []

    def get(self, row, case, side, counter=None):
        entry = self.t.get((row, case, side))
        if entry is None:
            return None
        return ms(entry) if counter is None else entry.get(counter)

    def add(self, operation, case, ours, ref, unit, goal_text, limit, value=None,
            ref_expected=True):
        """value: the figure the goal is about (default: the ratio)."""
        r = ratio(ours, ref)
        judged = r if value is None else value
        ok = None if judged is None else judged <= limit
        shown_ref = "—" if ref is None and ref_expected is False else f"{fmt(ref)} {unit}"
        shown_ratio = "—" if ref is None and ref_expected is False else fmt(r)
        self.rows.append((operation, case, f"{fmt(ours)} {unit}", shown_ref, shown_ratio,
                          goal_text, verdict(ok)))


def build_rows(table, sizes, pages):
    rep = Report(table)
    for size in sizes:
        for rng, limit in (("month", 1.5), ("year", 1.5), ("all", 3.0)):
            case = f"{rng}@{size}"
            rep.add("listing", case, rep.get("listing", case, "ours"),
                    rep.get("listing", case, "ref"), "ms", f"≤ {limit}x", limit)
    for size in sizes:
        case = f"1000days@{size}"
        rep.add("voucher number", case + " (per call)",
                per(rep.get("voucher", case, "ours"), 1000, 1000),
                per(rep.get("voucher", case, "ref"), 1000, 1000), "µs", "≤ 2x", 2.0)
    first, last = f"1000days@{sizes[0]}", f"1000days@{sizes[-1]}"
    a, b = rep.get("voucher", first, "ours"), rep.get("voucher", last, "ours")
    rep.add("voucher number flatness", f"ours at {sizes[-1]} vs ours at {sizes[0]}", b, a,
            "ms", "flat (≤ 1.5x)", 1.5)
    for size in sizes:
        case = f"entry@{size}"
        rep.add("posting", case, rep.get("posting", case, "ours"),
                rep.get("posting", case, "ref"), "ms", "≤ 1.3x", 1.3)
    for size in sizes:
        case = f"entry@{size}"
        rep.add("edit", case, rep.get("edit", case, "ours"),
                rep.get("edit", case, "ref"), "ms", "≤ 1.3x", 1.3)
        rep.add("posting with the text index kept (ref: the same without)", case,
                rep.get("posting with the text index", case, "ours"),
                rep.get("posting with the text index", case, "ref"), "ms", "≤ 1.2x", 1.2)
    for size in sizes:
        case = f"电费@{size}"
        ours = rep.get("search text", case, "ours")
        rep.add("search: text to first screen + totals (ref: raw, the same FTS5 query)", case,
                ours, rep.get("search text", case, "ref"), "ms", "≤ 1.5x", 1.5)
        rep.add("search: text to first screen + totals (ref: raw LIKE scan)", case, ours,
                rep.get("search text", case, "scan"), "ms", "≤ 0.05x", 0.05)
        case = f"first-screen@{size}"
        rep.add("search: by amount, first screen (ref: raw ORDER BY … LIMIT)", case,
                rep.get("search by amount", case, "ours"),
                rep.get("search by amount", case, "ref"), "ms", "≤ 1.5x", 1.5)
        case = f"all@{size}"
        rep.add("search: heap of a selection of every entry, first screen and totals", case,
                rep.get("search heap", case, "ours", "screen_kb"), None, "KiB", "see flatness",
                float("inf"), 0, ref_expected=False)
        rep.add("search: the same with every key read (SQLite's page cache included)", case,
                rep.get("search heap", case, "ours", "keys_kb"), None, "KiB", "8 B an entry",
                float("inf"), 0, ref_expected=False)
    small, large = f"all@{sizes[0]}", f"all@{sizes[-1]}"
    rep.add("search heap flatness", f"first screen: {sizes[-1]} vs {sizes[0]}",
            rep.get("search heap", large, "ours", "screen_kb"),
            rep.get("search heap", small, "ours", "screen_kb"), "KiB", "flat (≤ 1.5x)", 1.5)
    for size in sizes:
        case = f"rows@{size}"
        ours, ref = rep.get("grid", case, "ours"), rep.get("grid", case, "ref")
        beyond = None if ours is None or ref is None else ours - ref
        limit = 50.0 if size == "1M" else float("inf")
        rep.add("grid fill + first paint", case + f" (beyond rows: {fmt(beyond)} ms)", ours, ref,
                "ms", "≤ 50 ms beyond the rows at 1M", limit, beyond if size == "1M" else None)
        upper = rep.get("grid", case, "upper")
        rep.add("grid vs QTableWidget", case, ours, upper, "ms", "upper bound", float("inf"), 0)
        bpr = rep.get("grid", case, "ours", "bytes_per_row")
        rep.add("grid bytes per listed row", case, bpr, rep.get("grid", case, "ref", "bytes_per_row"),
                "B", "≤ 250 B (ours)", 250.0, bpr)
        rep.add("QTableWidget bytes per row", case, rep.get("grid", case, "upper", "bytes_per_row"),
                None, "B", "upper bound", float("inf"), 0, ref_expected=False)
    # The shared ledger on a PostgreSQL server on loopback, beside raw libpq.
    for size in sizes:
        for rng in ("month", "year"):
            case = f"{rng}@{size}"
            rep.add("server listing", case, rep.get("server listing", case, "ours"),
                    rep.get("server listing", case, "ref"), "ms", "≤ 1.5x", 1.5)
        case = f"1000days@{size}"
        rep.add("server voucher number", case + " (per call)",
                per(rep.get("server voucher", case, "ours"), 1000, 1000),
                per(rep.get("server voucher", case, "ref"), 1000, 1000), "µs", "≤ 2x", 2.0)
        rep.add("server voucher number (ref: raw libpq, the same statement)",
                case + " (per call)",
                per(rep.get("server voucher", case, "ours"), 1000, 1000),
                per(rep.get("server voucher", case, "same"), 1000, 1000), "µs",
                "the layer's own cost", float("inf"))
        case = f"entry@{size}"
        rep.add("server posting", case, rep.get("server posting", case, "ours"),
                rep.get("server posting", case, "ref"), "ms", "≤ 1.3x", 1.3)
        case = f"rows@{size}"
        rep.add("migration file → server (ref: COPY)", case,
                rep.get("server migration", case, "ours"),
                rep.get("server migration", case, "ref"), "ms", "≤ 2x", 2.0)
        case = f"电费@{size}"
        rep.add("server search: text to first screen + totals (ref: raw libpq, the same query)",
                case, rep.get("server search", case, "ours"),
                rep.get("server search", case, "ref"), "ms", "≤ 1.5x", 1.5)
    for p in pages:
        case = f"pdf@{p}p"
        ours_pp = per_page(rep, "statement", case, "ours")
        ref_pp = per_page(rep, "statement", case, "ref")
        rep.add("statement to PDF", case + " (per page)", ours_pp, ref_pp, "ms", "≤ 1.2x", 1.2)
        rep.add("statement: heap of the laid-out pages held at once", case,
                rep.get("statement", case, "ours", "layout_heap_mb"), None, "MiB",
                "see flatness", float("inf"), 0, ref_expected=False)
        rep.add("statement peak RSS growth", case, rep.get("statement", case, "ours", "peak_growth_mb"),
                rep.get("statement", case, "ref", "peak_growth_mb"), "MiB", "see flatness", float("inf"), 0)
    small, large = f"pdf@{pages[0]}p", f"pdf@{pages[-1]}p"
    for counter, what in (("layout_heap_mb", "heap of the laid-out pages held at once"),
                          ("peak_growth_mb", "peak RSS growth")):
        rep.add("statement memory flatness", f"{what}: {pages[-1]} vs {pages[0]} pages",
                rep.get("statement", large, "ours", counter),
                rep.get("statement", small, "ours", counter), "MiB", "flat (≤ 2x)", 2.0)
    for p in pages:
        case = f"first-page@{p}p"
        rep.add("preview: first page shown", case, rep.get("preview", case, "ours"),
                rep.get("preview", case, "ref"), "ms", "≤ 1.2x", 1.2)
        kb = rep.get("preview", case, "ours", "kb_per_page")
        rep.add("preview memory per page", case, kb, rep.get("preview", case, "ref", "kb_per_page"),
                "KiB", "≤ 50 KiB (ours)", 50.0, kb)
        rep.add("preview: heap of the open window", case, rep.get("preview", case, "ours", "heap_kb"),
                rep.get("preview", case, "ref", "heap_kb"), "KiB", "see flatness", float("inf"), 0)
    small, large = f"first-page@{pages[0]}p", f"first-page@{pages[-1]}p"
    rep.add("preview memory flatness", f"heap of the open window: {pages[-1]} vs {pages[0]} pages",
            rep.get("preview", large, "ours", "heap_kb"), rep.get("preview", small, "ours", "heap_kb"),
            "KiB", "flat (≤ 2x)", 2.0)
    for size in sizes:
        case = f"rows@{size}"
        rep.add("XLSX export of the listed rows", case, rep.get("xlsx", case, "ours"),
                rep.get("xlsx", case, "ref"), "ms", "≤ 1.3x", 1.3)
        rep.add("XLSX export peak RSS growth", case, rep.get("xlsx", case, "ours", "peak_growth_mb"),
                rep.get("xlsx", case, "ref", "peak_growth_mb"), "MiB", "see flatness", float("inf"), 0)
    small, large = f"rows@{sizes[0]}", f"rows@{sizes[-1]}"
    # Growth below a MiB is within the reading's noise: both sides are floored there.
    grown = [rep.get("xlsx", case, "ours", "peak_growth_mb") for case in (large, small)]
    floored = None if None in grown else max(grown[0], 1.0) / max(grown[1], 1.0)
    rep.add("XLSX export memory flatness",
            f"peak RSS growth: {sizes[-1]} vs {sizes[0]} rows (1 MiB floor: {fmt(floored)}x)",
            grown[0], grown[1], "MiB", "flat (≤ 2x)", 2.0, floored)
    for size in sizes:
        case = f"rows@{size}"
        rep.add("CSV export (UTF-8)", case, rep.get("csv", case, "ours"),
                rep.get("csv", case, "ref"), "ms", "≤ 1.5x", 1.5)
        rep.add("CSV export (GB18030)", case, rep.get("csv-gb18030", case, "ours"),
                rep.get("csv-gb18030", case, "ref"), "ms", "encoding included (no goal)",
                float("inf"), 0)
    for p in (10, 100, 1000):
        case = f"pdf@{p}p"
        rep.add("statement PDF export", case + " (per page)",
                per_page(rep, "export-pdf", case, "ours"), per_page(rep, "export-pdf", case, "ref"),
                "ms", "≤ 1.2x", 1.2)
    checks = rep.get("startup", "checks", "part")
    bare = rep.get("startup", "bare", "ref")
    for size in sizes:
        ours = rep.get("startup", f"window@{size}", "ours")
        excess = None if None in (ours, bare, checks) else ours - bare - checks
        rep.add("start-up to first paint", f"{size} (above bare + checks: {fmt(excess)} ms)", ours,
                bare, "ms", "≤ 15 ms above bare + two checks", 15.0, excess)
    mib = rep.get("startup", "checks", "part", "argon2_mib")
    passes = rep.get("startup", "checks", "part", "argon2_passes")
    rep.add("two password checks", f"Argon2id {fmt(mib, 0)} MiB, {fmt(passes, 0)} passes", checks,
            None, "ms", "≥ 19 MiB and ≥ 2 passes each", 0,
            None if mib is None else (0 if mib >= 19 and passes >= 2 else 1), ref_expected=False)
    for size in ("10k", "100k"):
        case = f"statement@{size}"
        rep.add("import a WeChat-like statement into the 1M ledger", case,
                rep.get("import", case, "ours"), rep.get("import", case, "ref"), "ms", "≤ 1.5x", 1.5)
        shown = rep.get("import preview", case, "ours")
        rep.add("import preview dialog shown", case, shown, None, "ms",
                "≤ 1000 ms at 100k", 1000.0 if size == "100k" else float("inf"),
                shown if size == "100k" else 0, ref_expected=False)
    peaks = {size: rep.get("import peak", f"statement@{size}", "ours", "peak_mb")
             for size in ("10k", "100k")}
    for size, peak in peaks.items():
        rep.add("import peak RSS (file, preview shown, stored)", f"statement@{size}", peak, None,
                "MiB", "see flatness", float("inf"), 0, ref_expected=False)
    rep.add("import memory flatness", "peak RSS: 100k vs 10k rows", peaks["100k"], peaks["10k"],
            "MiB", "≤ 1.5x", 1.5)
    table = "import a bank's table (通用表格) against the same rows as an Alipay statement"
    rep.add("import (read + plan + store) a remembered bank's table vs an Alipay statement of the same rows",
            "table@100k", rep.get(table, "table@100k", "ours"), rep.get(table, "table@100k", "ref"),
            "ms", "≤ 1.2x", 1.2)
    largest = sizes[-1]
    case = f"due@120 in {largest}"
    rep.add("post due recurring entries in one transaction", case,
            rep.get("recurring", case, "ours"), rep.get("recurring", case, "ref"), "ms", "≤ 1.3x",
            1.3)
    for rng in ("year", "tenyears"):
        case = f"{rng}@{largest}"
        rep.add("chart data", case, rep.get("charts", case, "ours"),
                rep.get("charts", case, "ref"), "ms", "≤ 1.5x", 1.5)
    case = f"window-tenyears@{largest}"
    painted = rep.get("charts", case, "ours")
    rep.add("chart window: click to first paint", case, painted, None, "ms", "≤ 150 ms", 150.0,
            painted, ref_expected=False)
    for operation, kase in (("budget line after picking an item", f"line@{largest}"),
                            ("budget window's month", f"month-40-items@{largest}")):
        rep.add(operation, kase, rep.get("budgets", kase, "ours"),
                rep.get("budgets", kase, "ref"), "ms", "≤ 1.5x", 1.5)
    for case, operation, limit in ((f"figures@{largest}", "year report figures", 1.5),
                                   ("pdf-60items", "year report to PDF", 1.3)):
        rep.add(operation, case, rep.get("year report", case, "ours"),
                rep.get("year report", case, "ref"), "ms", f"≤ {limit}x", limit)
    case = f"row@{largest}"
    rep.add("entries window: jump to any row (fetch + paint)", case,
            rep.get("entries window jump", case, "ours"),
            rep.get("entries window jump", case, "ref"), "ms", "≤ 2x", 2.0)
    case = f"{largest}vs{sizes[0]}"
    heap = [rep.get("entries window heap", case, side, "heap_bytes") for side in ("ours", "ref")]
    rep.add("entries window: heap open on all entries", case,
            None if heap[0] is None else heap[0] / (1 << 20),
            None if heap[1] is None else heap[1] / (1 << 20), "MiB", "≤ 1.5x", 1.5)
    return rep.rows


def per(total_ms, count, scale):
    return None if total_ms is None else total_ms / count * scale


def per_page(rep, row, case, side):
    total, pages = rep.get(row, case, side), rep.get(row, case, side, "pages")
    return None if total is None or not pages else total / pages


def machine():
    model = "unknown"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    try:
        with open("/proc/meminfo", encoding="utf-8") as f:
            mem = int(f.readline().split()[1]) / (1 << 20)
    except (OSError, ValueError, IndexError):
        mem = 0
    return model, os.cpu_count(), mem


def write(out, rows, started, seconds):
    model, cores, mem = machine()
    lines = [
        "# Benchmark results",
        "",
        f"- Date: {started:%Y-%m-%d %H:%M} (local), run took {seconds / 60:.1f} min",
        f"- Machine: {model}, {cores} cores, {mem:.0f} GiB RAM, {platform.system()} {platform.release()}",
        "- Build: Release (-O3), Qt platform plugin offscreen; ledgers of 40 entries a day ending 2024-12-31",
        "- Each reference runs in the same binary and the same run as our code; the ratio is ours / reference.",
        "- " + ", ".join(f"{suite}: median of {n}" for suite, n in REPETITIONS.items())
        + " repetitions, each side's median taken; the other suites run once.",
        "",
        "| operation | case | ours | reference | ratio | goal | met |",
        "|---|---|---|---|---|---|---|",
    ]
    for row in rows:
        lines.append("| " + " | ".join(row) + " |")
    lines += [
        "",
        "References: listing — raw sqlite3 loop over the same statement reading the same six columns and "
        "summing; voucher — raw prepared range query on the (substr(DH,1,8), DH) index; posting — raw C loop "
        "with the same pragmas (journal_mode=DELETE, synchronous=FULL, cache_size=-65536) and one transaction per entry; grid — "
        "the bare row vector read by raw sqlite3 (QTableWidget of the same rows as the upper bound); "
        "statement — a bare QPainter loop of the same texts and rules into QPdfWriter; preview — the same "
        "pages painted into QPicture; start-up — a bare Qt 6 window from the same tree on the same plugin; "
        "import — the same file read by the same reader, then raw prepared inserts (entry, import record, "
        "balance) in one transaction; the import's own backup is not timed on either side; "
        "recurring — raw prepared inserts of the same 120 entries and their occurrence records, and the "
        "balance moved, in one transaction; "
        "XLSX export — a bare libxlsxwriter constant-memory loop writing the same cells from rows read by raw "
        "sqlite3; CSV export — a bare fwrite loop of the same bytes, made ready before the clock runs; statement "
        "PDF export — the bare QPainter loop of the statement row, beside ours through the temporary file and rename; "
        "chart data — the same GROUP BY statements (sums by day, by type and item, after the range; the "
        "balance row) on the bare sqlite3 API, each over the whole range at once; year report figures — "
        "the raw GROUP BY type, item, month of the year with sum() on the bare sqlite3 API (ours adds each "
        "group up as decimals and reads the later entries and the balance); year report to PDF — a bare "
        "QPainter loop drawing the same table of sixty items (the same texts right-justified in the same "
        "cells, the same rules, A4 landscape) into QPdfWriter; budget line — the item's "
        "budget and the sum of its month on the (SZItem, InDate) index by two bare statements; budget window — "
        "the catalogue, the month's budgets and a GROUP BY of the month's expense by item, on the bare API; entries window — a bare QTableView over a std::vector of "
        "every row read by raw sqlite3 (jump: ours sets the bar over the whole selection to the row, as a drag "
        "leaves it, the table holding a window of the rows), the same window open on the smallest ledger (heap).",
        "",
    ]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build-bench")
    parser.add_argument("--out", default="bench/RESULTS.md")
    parser.add_argument("--suites", default=",".join(SUITES))
    parser.add_argument("--timeout", type=int, default=900)
    parser.add_argument("--reuse", action="store_true", help="write from the last JSON results")
    args = parser.parse_args()
    started = datetime.datetime.now()
    results = {}
    for suite in args.suites.split(","):
        if args.reuse:
            path = os.path.join(args.build, "bench-results", suite + ".json")
            try:
                with open(path, encoding="utf-8") as f:
                    results[suite] = json.load(f)
            except (OSError, ValueError):
                results[suite] = {"benchmarks": []}
        else:
            results[suite] = run_suite(args.build, suite, args.timeout)
    sizes_env = os.environ.get("PURSO_BENCH_SIZES")
    sizes = [label(int(s)) for s in sizes_env.split(",")] if sizes_env else ["10k", "100k", "1M"]
    rows = build_rows(collect(results), sizes, [10, 100, 1000, 5000])
    write(args.out, rows, started, (datetime.datetime.now() - started).total_seconds())
    print(f"wrote {args.out}")
    return 0


def label(n):
    if n % 1_000_000 == 0:
        return f"{n // 1_000_000}M"
    if n % 1000 == 0:
        return f"{n // 1000}k"
    return str(n)


if __name__ == "__main__":
    sys.exit(main())
