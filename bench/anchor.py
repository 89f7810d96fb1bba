# The anchors of the reader and writer cases: Debian's python3 json module, timed
# inside the interpreter so that its start-up is not counted.
#   anchor.py read FILE RUNS | write-compact FILE RUNS OUT | write-indented FILE RUNS OUT
# Prints "T <seconds>" for each run, then "RSS <peak kB>".
import json
import resource
import sys
import time

sys.set_int_max_str_digits(0) if hasattr(sys, "set_int_max_str_digits") else None
mode, path, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
if mode == "read":
    for _ in range(runs):
        t0 = time.perf_counter()
        with open(path, "rb") as f:
            v = json.load(f)
        t1 = time.perf_counter()
        del v
        print("T %.6f" % (t1 - t0), flush=True)
else:
    out = sys.argv[4]
    with open(path, "rb") as f:
        v = json.load(f)
    kw = dict(ensure_ascii=False, separators=(",", ":")) if mode == "write-compact" \
        else dict(ensure_ascii=False, indent=2)
    for _ in range(runs):
        t0 = time.perf_counter()
        with open(out, "w", encoding="utf-8") as f:
            json.dump(v, f, **kw)
        t1 = time.perf_counter()
        print("T %.6f" % (t1 - t0), flush=True)
print("RSS %d" % resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
