#!/bin/sh
# Start-up to the first shown main window, disconnected, beside a bare QMainWindow
# program in the same run: runs the two alternately, prints both medians, their ratio
# and the median time of each start-up mark of the application.
#   bench/startup.sh [build dir (build/bench)] [runs (10)]
# Runs itself under xvfb-run when there is no display.
set -e
build=${1:-build/bench}
runs=${2:-10}
if [ -z "$DISPLAY" ] && [ -z "$STARTUP_UNDER_XVFB" ]; then
    STARTUP_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$build" "$runs"
fi
app="$build/app/BrimletforHVK"
bare="$build/bench/startup_bare"
for p in "$app" "$bare"; do
    [ -x "$p" ] || { echo "missing $p (configure with -DBRIMLET_BENCH=ON)" >&2; exit 1; }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# A fresh home: default settings, no keyboard remembered; no sequencer is needed.
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
QT_LOGGING_RULES="brimlet.startup.info=true" \
    python3 - "$app" "$bare" "$runs" <<'PY'
import statistics, subprocess, sys, time

app, bare, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])

def one(program):
    start = time.time_ns() // 1000
    proc = subprocess.Popen([program], stderr=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            text=True)
    marks = {}
    try:
        for line in proc.stderr:
            parts = line.split("startup-mark ", 1)
            if len(parts) != 2:
                continue
            step, _, stamp = parts[1].strip().rpartition(" ")
            marks[step] = (int(stamp) - start) / 1000.0
            if step == "shown":
                break
    finally:
        proc.terminate()
        proc.wait()
    if "shown" not in marks:
        sys.exit("%s never showed its window" % program)
    return marks

app_runs, bare_runs = [], []
for i in range(runs):
    # Alternated, so that a change of the machine's load meets both alike.
    first, second = (app, bare) if i % 2 == 0 else (bare, app)
    for program in (first, second):
        (app_runs if program == app else bare_runs).append(one(program))

app_median = statistics.median(m["shown"] for m in app_runs)
bare_median = statistics.median(m["shown"] for m in bare_runs)
print("runs: %d each" % runs)
print("application shown, median: %.1f ms" % app_median)
print("bare QMainWindow shown, median: %.1f ms" % bare_median)
print("ratio: %.2f" % (app_median / bare_median))
print("application marks (median ms from launch; step time since the previous mark):")
steps = sorted(app_runs[0], key=lambda s: app_runs[0][s])
previous = 0.0
for step in steps:
    at = statistics.median(m.get(step, float("nan")) for m in app_runs)
    print("  %-20s %8.1f  (+%.1f)" % (step, at, at - previous))
    previous = at

# At rest: the application's CPU time over 10 s, from 2 s after its window showed.
import os
proc = subprocess.Popen([app], stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
for line in proc.stderr:
    if "startup-mark shown" in line:
        break
import threading
threading.Thread(target=lambda: proc.stderr.read(), daemon=True).start()
def cpu_seconds(pid):
    # Nanoseconds on the CPU of every thread: finer than the clock ticks of stat.
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            total += int(open("/proc/%d/task/%s/schedstat" % (pid, task)).read().split()[0])
        except OSError:
            pass
    return total / 1e9
time.sleep(2)
before, t0 = cpu_seconds(proc.pid), time.time()
time.sleep(10)
after, t1 = cpu_seconds(proc.pid), time.time()
proc.terminate()
proc.wait()
print("application at rest: %.2f %% of a core over %.1f s" % (100 * (after - before) / (t1 - t0), t1 - t0))
PY
