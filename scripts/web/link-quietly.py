#!/usr/bin/env python3
"""Runs a link command, leaving out of its output the notes of Asyncify about functions of its
list that the program does not contain (the list names every function of the libraries, and the
link keeps only those the game calls). Usage: link-quietly.py COMMAND..."""

import subprocess
import sys

NOTE = "Asyncify removelist contained a non-existing function name"

link = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                      errors="replace")
sys.stdout.write("".join(line for line in link.stdout.splitlines(keepends=True) if NOTE not in line))
sys.exit(link.returncode)
