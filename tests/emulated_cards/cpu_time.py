#!/usr/bin/env python3
"""cpu_time.py OUT COMMAND ARGS...: runs COMMAND and writes its user and system CPU time in
seconds, to the microsecond (wait4's rusage; GNU time prints only hundredths), to OUT as
"USER SYS". Exits with COMMAND's exit code (128+N after signal N)."""
import os
import sys


def main():
    out, command = sys.argv[1], sys.argv[2:]
    pid = os.fork()
    if pid == 0:
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    with open(out, "w") as f:
        f.write("%.6f %.6f\n" % (usage.ru_utime, usage.ru_stime))
    return os.waitstatus_to_exitcode(status) if status else 0


if __name__ == "__main__":
    code = main()
    sys.exit(code if code >= 0 else 128 - code)
