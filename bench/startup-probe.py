#!/usr/bin/env python3
"""Start-up, memory, idle cost and reaction times of the game beside the floor program, under Xvfb.

Starts the game and the floor program in turn, several times each, on a private Xvfb display,
each through bench/first-content: it reads the screen's pixels from outside the program and
gives the time from just before exec until the X server shows the picture (main.jpg) where the
centred window lies, the first-content time. Peak resident memory is VmHWM of
/proc/<pid>/status once the picture is up. Then both sit idle at their first screen side by
side, each on a display of its own, and the CPU each used (utime + stime of /proc/<pid>/stat)
is read. With --reaction, bench/reaction then plays both at once, each on its display, taking
turns round by round: a click on the right number until the reward is on screen, a key on the
reward until the next task is on screen, read off the screen as well. The game speaks meanwhile,
as it does for a child: each click starts the spoken number and the cheer, played by SDL's disk
driver at the pace of a sound card into a file that keeps nothing, so that it speaks on a machine
without sound too; the floor stays silent. Prints each figure beside its budget and exits with 1
when one is missed.

Usage: startup-probe.py --measure build/bench/first-content --game build/count
                        --floor build/bench/floor --picture Dis/main/main.jpg
                        [--reaction build/bench/reaction --dis Dis]
"""

import argparse
import os
import select
import signal
import statistics
import subprocess
import sys
import time

FIRST_CONTENT_BUDGET = 1.05  # times the floor program's
MEMORY_BUDGET = 1.3  # times the floor program's
CLICK_BUDGET = 1.1  # click to reward on screen, times the floor program's
KEY_BUDGET = 1.2  # key to next task on screen, times the floor program's
IDLE_CPU_BUDGET_S = 0.1  # seconds of CPU over the idle window
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def start_xvfb():
    """Starts Xvfb on a free display; returns (process, display name).

    With -noreset the server keeps its state when its last client leaves, as a desktop's
    server does: otherwise the first client after each reset waits about 20 ms longer."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0", "1024x768x24",
         "-nolisten", "tcp"],
        pass_fds=(write_end,),
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    os.close(write_end)
    # Xvfb writes the number and the newline apart, and ends when the newline finds the pipe
    # closed: read up to the newline.
    written = b""
    deadline = time.monotonic() + 20
    while not written.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(read_end, 64) if ready else b""
        if not chunk:
            break
        written += chunk
    os.close(read_end)
    number = written.decode().strip() if written.endswith(b"\n") else ""
    if not number:
        xvfb.kill()
        sys.exit("startup-probe: Xvfb did not start")
    return xvfb, ":" + number


def read_first_content(process, timeout_s):
    """The first-content time first-content prints, in nanoseconds, and the program's pid."""
    ready, _, _ = select.select([process.stdout], [], [], timeout_s)
    line = process.stdout.readline().decode(errors="replace") if ready else ""
    words = line.split()
    if len(words) != 6 or words[:2] != ["first", "content"] or words[3:5] != ["ns", "pid"]:
        raise RuntimeError("first-content gave no time within %.0f s: %r" % (timeout_s, line))
    return int(words[2]), int(words[5])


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


def desktop_env(display):
    """The environment of a program started on the display: a UTF-8 locale, as desktops set it,
    and no video driver or scale of the caller's."""
    env = dict(os.environ, DISPLAY=display, LANG="C.UTF-8")
    for name in ("LC_ALL", "LC_CTYPE", "SDL_VIDEODRIVER", "GDK_SCALE"):
        env.pop(name, None)
    return env


def launch(measure, command, picture, display):
    env = desktop_env(display)
    return subprocess.Popen(
        [measure, picture] + command, env=env, stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE, stderr=None, cwd="/")


def stop(process):
    """Ends first-content, which passes SIGTERM on to the program and waits for it."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    process.stdout.close()


def one_start(measure, command, picture, display, settle_s):
    """First-content milliseconds and peak resident KiB of one start."""
    process = launch(measure, command, picture, display)
    try:
        content_ns, pid = read_first_content(process, 30)
        time.sleep(settle_s)
        return content_ns / 1e6, peak_resident_kib(pid)
    finally:
        stop(process)


def idle_cpu(measure, commands, picture, displays, idle_s):
    """CPU seconds each program uses while it sits at its first screen for idle_s."""
    processes = [launch(measure, c, picture, d) for c, d in zip(commands, displays)]
    try:
        pids = [read_first_content(process, 30)[1] for process in processes]
        time.sleep(1.0)  # let start-up work end first
        before = [cpu_seconds(pid) for pid in pids]
        time.sleep(idle_s)
        return [cpu_seconds(pid) - b for pid, b in zip(pids, before)]
    finally:
        for process in processes:
            stop(process)


def reactions(reaction, dis, game, floor, displays, rounds, sound_file=os.devnull):
    """Per round the click and key milliseconds of the game and the floor, from bench/reaction."""
    env = dict(desktop_env(displays[0]), SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=sound_file)
    result = subprocess.run(
        [reaction, dis, str(rounds), displays[0], displays[1], game, floor], env=env,
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=60 + 5 * rounds, cwd="/")
    figures = {"click": {"game": [], "floor": []}, "key": {"game": [], "floor": []}}
    for line in result.stdout.decode(errors="replace").splitlines():
        words = line.split()
        if len(words) == 10 and words[0] == "round" and words[4] == "click" and words[7] == "key":
            figures["click"]["game"].append(float(words[5]))
            figures["click"]["floor"].append(float(words[6]))
            figures["key"]["game"].append(float(words[8]))
            figures["key"]["floor"].append(float(words[9]))
    if result.returncode != 0 or len(figures["click"]["game"]) != rounds:
        raise RuntimeError("reaction ended with status %d after %d rounds" % (
            result.returncode, len(figures["click"]["game"])))
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--measure", required=True, help="the first-content program")
    parser.add_argument("--game", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--picture", required=True, help="the JPEG both programs show first")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--reaction", help="the reaction program; its figures are left out without")
    parser.add_argument("--dis", help="the game's Dis folder, for the reaction program")
    parser.add_argument("--rounds", type=int, default=31, help="rounds of the reaction program")
    parser.add_argument("--sound-file", default=os.devnull,
                        help="where the game's sound goes while it reacts (raw samples)")
    args = parser.parse_args()

    measure = os.path.abspath(args.measure)
    picture = os.path.abspath(args.picture)
    programs = {
        "game": [os.path.abspath(args.game)],
        "floor": [os.path.abspath(args.floor), picture],
    }
    servers = []
    load_before = ["%.2f" % v for v in os.getloadavg()]
    try:
        servers.append(start_xvfb())
        display = servers[0][1]
        contents = {name: [] for name in programs}
        memory = {name: [] for name in programs}
        # One start of each first, not counted: the first start after a build reads the
        # program, its libraries and its fonts from disk.
        for command in programs.values():
            one_start(measure, command, picture, display, 0.0)
        for run in range(args.runs):
            order = ["game", "floor"] if run % 2 == 0 else ["floor", "game"]
            for name in order:
                content_ms, kib = one_start(measure, programs[name], picture, display, 0.3)
                contents[name].append(content_ms)
                memory[name].append(kib)
        # Side by side, each on a display of its own: both windows sit at the same place.
        servers.append(start_xvfb())
        idle = dict(zip(programs, idle_cpu(measure, list(programs.values()), picture,
                                           [server[1] for server in servers], args.idle_seconds)))
        reacted = None
        if args.reaction:
            reacted = reactions(os.path.abspath(args.reaction), os.path.abspath(args.dis),
                                programs["game"][0], programs["floor"][0],
                                [server[1] for server in servers], args.rounds,
                                os.path.abspath(args.sound_file))
    finally:
        for xvfb, _ in servers:
            xvfb.terminate()
            xvfb.wait()

    content = {name: statistics.median(values) for name, values in contents.items()}
    peak = {name: statistics.median(values) / 1024 for name, values in memory.items()}
    print("start-up over %d runs each (median), idle over %.0f s%s" % (
        args.runs, args.idle_seconds,
        ", reactions over %d rounds (median)" % args.rounds if reacted else ""))
    print("load average before: %s" % " ".join(load_before))
    print("%-26s %10s %10s %10s" % ("figure", "game", "floor", "budget"))
    checks = [
        ("first content ms", content["game"], content["floor"],
         FIRST_CONTENT_BUDGET * content["floor"]),
        ("peak resident MiB", peak["game"], peak["floor"], MEMORY_BUDGET * peak["floor"]),
        ("idle CPU s", idle["game"], idle["floor"], IDLE_CPU_BUDGET_S),
    ]
    if reacted:
        for name, label, budget in (("click", "click -> reward ms", CLICK_BUDGET),
                                    ("key", "key -> next task ms", KEY_BUDGET)):
            game_ms = statistics.median(reacted[name]["game"])
            floor_ms = statistics.median(reacted[name]["floor"])
            checks.append((label, game_ms, floor_ms, budget * floor_ms))
    missed = 0
    for name, game, floor, budget in checks:
        ok = game <= budget
        missed += 0 if ok else 1
        print("%-26s %10.2f %10.2f %10.2f %s" % (name, game, floor, budget, "ok" if ok else "MISSED"))
    print("first content ms, every run: game %s; floor %s" % (
        " ".join("%.1f" % v for v in contents["game"]),
        " ".join("%.1f" % v for v in contents["floor"])))
    if reacted:
        for name in ("click", "key"):
            print("%s ms, every round: game %s; floor %s" % (
                name, " ".join("%.2f" % v for v in reacted[name]["game"]),
                " ".join("%.2f" % v for v in reacted[name]["floor"])))
    print("load average after: %s" % " ".join("%.2f" % v for v in os.getloadavg()))
    print("start-up budgets missed" if missed else "every start-up figure within its budget")
    return 1 if missed else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except RuntimeError as error:
        sys.exit("startup-probe: %s" % error)
