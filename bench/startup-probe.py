#!/usr/bin/env python3
"""Start-up, memory and idle cost of the game beside the floor program, under Xvfb.

Starts the game and the floor program in turn, several times each, on a private Xvfb display.
Both write "first frame <ns> ns" (the steady clock) to standard error at their first shown
frame when COUNT_FIRST_FRAME_STAMP is set; the time from just before exec to that stamp is the
first-frame time. Peak resident memory is VmHWM of /proc/<pid>/status once the frame is up.
Then both sit idle at their first screen side by side for a while, and the CPU each used
(utime + stime of /proc/<pid>/stat) is read. Prints each figure beside its budget and exits
with 1 when one is missed.

Usage: startup-probe.py --game build/count --floor build/bench/floor --picture Dis/main/main.jpg
"""

import argparse
import os
import select
import signal
import statistics
import subprocess
import sys
import time

FIRST_FRAME_BUDGET = 1.3  # times the floor program's
MEMORY_BUDGET = 1.5  # times the floor program's
IDLE_CPU_BUDGET_S = 0.1  # seconds of CPU over the idle window
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def start_xvfb():
    """Starts Xvfb on a free display; returns (process, display name)."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=(write_end,),
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    os.close(write_end)
    ready, _, _ = select.select([read_end], [], [], 20)
    number = os.read(read_end, 64).decode().strip() if ready else ""
    os.close(read_end)
    if not number:
        xvfb.kill()
        sys.exit("startup-probe: Xvfb did not start")
    return xvfb, ":" + number


def read_first_frame(process, timeout_s):
    """The steady-clock stamp the program writes at its first frame, in nanoseconds."""
    deadline = time.monotonic() + timeout_s
    buffered = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([process.stderr], [], [], 0.05)
        if ready:
            chunk = os.read(process.stderr.fileno(), 4096)
            if not chunk:
                break
            buffered += chunk
            for line in buffered.decode(errors="replace").splitlines():
                if line.startswith("first frame ") and line.endswith(" ns"):
                    return int(line.split()[2])
    raise RuntimeError("no first frame within %.0f s; it wrote: %r" % (timeout_s, buffered))


def peak_resident_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM for process %d" % pid)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime


def launch(command, display):
    env = dict(os.environ, DISPLAY=display, COUNT_FIRST_FRAME_STAMP="1")
    env.pop("SDL_VIDEODRIVER", None)
    started = time.monotonic_ns()
    process = subprocess.Popen(
        command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE, cwd="/")
    return process, started


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    process.stderr.close()


def one_start(command, display, settle_s):
    """First-frame milliseconds and peak resident KiB of one start."""
    process, started = launch(command, display)
    try:
        frame_ms = (read_first_frame(process, 20) - started) / 1e6
        time.sleep(settle_s)
        return frame_ms, peak_resident_kib(process.pid)
    finally:
        stop(process)


def idle_cpu(commands, display, idle_s):
    """CPU seconds each program uses while it sits at its first screen for idle_s."""
    processes = [launch(command, display)[0] for command in commands]
    try:
        for process in processes:
            read_first_frame(process, 20)
        time.sleep(1.0)  # let start-up work end before the window opens
        before = [cpu_seconds(p.pid) for p in processes]
        time.sleep(idle_s)
        return [cpu_seconds(p.pid) - b for p, b in zip(processes, before)]
    finally:
        for process in processes:
            stop(process)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--picture", required=True, help="the JPEG the floor program shows")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    args = parser.parse_args()

    programs = {
        "game": [os.path.abspath(args.game)],
        "floor": [os.path.abspath(args.floor), os.path.abspath(args.picture)],
    }
    xvfb, display = start_xvfb()
    try:
        frames = {name: [] for name in programs}
        memory = {name: [] for name in programs}
        for run in range(args.runs):
            order = ["game", "floor"] if run % 2 == 0 else ["floor", "game"]
            for name in order:
                frame_ms, kib = one_start(programs[name], display, 0.3)
                frames[name].append(frame_ms)
                memory[name].append(kib)
        idle = dict(zip(programs, idle_cpu(list(programs.values()), display, args.idle_seconds)))
    finally:
        xvfb.terminate()
        xvfb.wait()

    frame = {name: statistics.median(values) for name, values in frames.items()}
    peak = {name: statistics.median(values) / 1024 for name, values in memory.items()}
    print("start-up over %d runs each (median), idle over %.0f s" % (args.runs, args.idle_seconds))
    print("%-26s %10s %10s %10s" % ("figure", "game", "floor", "budget"))
    checks = [
        ("first frame ms", frame["game"], frame["floor"], FIRST_FRAME_BUDGET * frame["floor"]),
        ("peak resident MiB", peak["game"], peak["floor"], MEMORY_BUDGET * peak["floor"]),
        ("idle CPU s", idle["game"], idle["floor"], IDLE_CPU_BUDGET_S),
    ]
    missed = 0
    for name, game, floor, budget in checks:
        ok = game <= budget
        missed += 0 if ok else 1
        print("%-26s %10.2f %10.2f %10.2f %s" % (name, game, floor, budget, "ok" if ok else "MISSED"))
    print("first frame ms, every run: game %s; floor %s" % (
        " ".join("%.0f" % v for v in frames["game"]),
        " ".join("%.0f" % v for v in frames["floor"])))
    print("start-up budgets missed" if missed else "every start-up figure within its budget")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
