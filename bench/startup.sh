#!/bin/sh
# Start-up to the first shown main window, disconnected, beside a bare QMainWindow
# program in the same run: runs the two alternately, prints both medians, their ratio
# and the median time of each start-up mark of the application (with --last-edit, up to
# the restore of the last edit, which follows the window, and that restore beside the bare
# window), the median of the longest time the event loop was held after the window, and
# the median time of each step the GUI thread takes after it ("startup-step" lines).
#   bench/startup.sh [--last-edit] [build dir (build/bench)] [runs (10)]
# Without --last-edit the home is fresh and the application's CPU use at rest follows.
# With it, four homes in turn: a fresh one, then one holding a melody, a drum and a
# hex-layer last edit, each written by the tone builder (bench/startup_lastedit).
# Runs itself under xvfb-run when there is no display.
set -e
mode=fresh
if [ "$1" = "--last-edit" ]; then
    mode=last-edit
    shift
fi
build=${1:-build/bench}
runs=${2:-10}
if [ -z "$DISPLAY" ] && [ -z "$STARTUP_UNDER_XVFB" ]; then
    [ "$mode" = last-edit ] && set -- --last-edit "$build" "$runs" || set -- "$build" "$runs"
    STARTUP_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
app="$build/app/BrimletforHVK"
bare="$build/bench/startup_bare"
writer="$build/bench/startup_lastedit"
for p in "$app" "$bare" "$writer"; do
    [ -x "$p" ] || { echo "missing $p (configure with -DBRIMLET_BENCH=ON)" >&2; exit 1; }
done
homes=$(mktemp -d)
trap 'rm -rf "$homes"' EXIT
# Default settings, no keyboard remembered; no sequencer is needed.
QT_LOGGING_RULES="brimlet.startup.info=true" \
    python3 - "$app" "$bare" "$writer" "$runs" "$mode" "$homes" <<'PY'
import os, statistics, subprocess, sys, time

app, bare, writer, runs, mode, homes = sys.argv[1:7]
runs = int(runs)
env = dict(os.environ)

def use_home(name):
    home = os.path.join(homes, name)
    os.makedirs(home, exist_ok=True)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"))
    return home

def write_last_edit(kind, home):
    # The tone builder runs offscreen against the simulated keyboard and leaves the
    # store behind when it closes.
    subprocess.run([writer, kind, os.path.join(home, "waves")], check=True,
                   env=dict(env, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=home),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def one(program):
    restore = mode == "last-edit" and program == app
    start = time.time_ns() // 1000
    proc = subprocess.Popen([program], stderr=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            text=True, env=env)
    marks = {}
    steps = {}
    try:
        for line in proc.stderr:
            if "startup-step " in line:
                # A step that runs more than once counts by its longest run.
                name, _, ms = line.split("startup-step ", 1)[1].strip().rpartition(" ")
                steps[name] = max(steps.get(name, 0.0), float(ms))
            if "startup-gap " in line:
                marks["longest gap"] = float(line.split("startup-gap ", 1)[1])
            parts = line.split("startup-mark ", 1)
            if len(parts) != 2:
                if "longest gap" in marks and (not restore or "last edit restored" in marks):
                    break
                continue
            step, _, stamp = parts[1].strip().rpartition(" ")
            marks[step] = (int(stamp) - start) / 1000.0
            # With a last edit, on to its restore, which comes after the window, and on
            # to the longest hold of the event loop after the window.
            if ("shown" in marks and "longest gap" in marks
                    and (not restore or "last edit restored" in marks)):
                break
    finally:
        proc.terminate()
        proc.wait()
    if "shown" not in marks:
        sys.exit("%s never showed its window" % program)
    marks["steps"] = steps
    return marks

def measure(title):
    app_runs, bare_runs = [], []
    for i in range(runs):
        # Alternated, so that a change of the machine's load meets both alike.
        first, second = (app, bare) if i % 2 == 0 else (bare, app)
        for program in (first, second):
            (app_runs if program == app else bare_runs).append(one(program))
    app_median = statistics.median(m["shown"] for m in app_runs)
    bare_median = statistics.median(m["shown"] for m in bare_runs)
    print("%s, runs: %d each" % (title, runs))
    print("application shown, median: %.1f ms" % app_median)
    print("bare QMainWindow shown, median: %.1f ms" % bare_median)
    print("ratio: %.2f" % (app_median / bare_median))
    if mode == "last-edit" and all("last edit restored" in m for m in app_runs):
        restored = statistics.median(m["last edit restored"] for m in app_runs)
        print("last edit restored, median: %.1f ms, %.2f times the bare window"
              % (restored, restored / bare_median))
    print("longest hold of the event loop after the window, median: %.1f ms"
          % statistics.median(m.get("longest gap", float("nan")) for m in app_runs))
    names = sorted({n for m in app_runs for n in m["steps"]})
    if names:
        print("GUI thread's steps after the window (median ms of each run's longest):")
        for name in names:
            print("  %-20s %8.1f" % (name, statistics.median(
                m["steps"].get(name, 0.0) for m in app_runs)))
    print("application marks (median ms from launch; step time since the previous mark):")
    steps = sorted((s for s in app_runs[0] if s not in ("longest gap", "steps")),
                   key=lambda s: app_runs[0][s])
    previous = 0.0
    for step in steps:
        at = statistics.median(m.get(step, float("nan")) for m in app_runs)
        print("  %-20s %8.1f  (+%.1f)" % (step, at, at - previous))
        previous = at
    sys.stdout.flush()
    return app_median / bare_median

use_home("fresh")
if mode == "last-edit":
    ratios = [("fresh home", measure("fresh home"))]
    for kind, title in (("melody", "melody last edit"), ("drum", "drum last edit"),
                        ("hex", "hex-layer last edit")):
        write_last_edit(kind, use_home(kind))
        print()
        ratios.append((title, measure(title)))
    print()
    print("ratios: " + ", ".join("%s %.2f" % r for r in ratios))
    sys.exit(0)
measure("fresh home")

# At rest: the application's CPU time over 10 s, from 2 s after its window showed.

proc = subprocess.Popen([app], stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True,
                        env=env)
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
