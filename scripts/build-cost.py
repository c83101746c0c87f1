#!/usr/bin/env python3
"""Where a build spends its time.

  build-cost.py <build dir> [--cost-log FILE] [--top N]

Reads, from a build configured with scripts/build-cost-launcher.sh as the
compiler and linker launcher (the cost log: user, system and wall seconds of
every step) and with -ftime-trace (one .json beside each object):
  - CPU time (user + system) of compiling per source folder (src/<folder>,
    tests/<folder>, bench, fuzz), and of linking;
  - the costliest translation units (CPU, from the cost log; wall time from
    .ninja_log when there is no cost log);
  - the costliest headers: the time clang spent parsing each header, summed
    over every unit that included it (a header's time includes the headers it
    includes in turn).
"""
import argparse
import collections
import json
import os
import re
import sys


def folder_of(output):
    """The source folder an object belongs to, or 'link' for a program."""
    path = output.replace('\\', '/')
    if not path.endswith(('.o', '.obj', '.pch', '.gch')):
        return 'link'
    m = re.search(r'CMakeFiles/([^/]+)\.dir/(.*)$', path)
    if not m:
        return 'other'
    target, rest = m.group(1), m.group(2)
    if rest.startswith('cmake_pch'):
        return 'precompiled headers'
    if target.endswith('_autogen') or '_autogen/' in rest:
        return 'moc'
    parts = rest.split('/')
    if parts[0] == 'src' and len(parts) > 2:
        return 'src/' + parts[1]
    if target.startswith('test_'):
        return 'tests/' + target[len('test_'):]
    if target.startswith('drawlume_test_main') or target == 'platform_only_program':
        return 'tests/support'
    if target.startswith('drawlume_bench'):
        return 'bench'
    if target.startswith('fuzz') or target.startswith('drawlume_fuzz'):
        return 'fuzz'
    if 'Unity' in parts[0] and target.startswith('drawlume_'):
        return 'src (unity)/' + target[len('drawlume_'):]
    if target.startswith('drawlume_'):
        return 'src/' + parts[0]
    return 'other'


def read_cost_log(path):
    steps = []
    with open(path, errors='replace') as f:
        for line in f:
            m = re.match(r'^([0-9.]+) ([0-9.]+) ([0-9.]+) (.*)$', line.strip())
            if m:
                steps.append((float(m.group(1)), float(m.group(2)), float(m.group(3)), m.group(4)))
    return steps


def read_ninja_log(build):
    path = os.path.join(build, '.ninja_log')
    latest = {}
    if not os.path.exists(path):
        return latest
    with open(path) as f:
        for line in f:
            if line.startswith('#'):
                continue
            fields = line.rstrip('\n').split('\t')
            if len(fields) == 5:
                latest[fields[3]] = (int(fields[1]) - int(fields[0])) / 1000.0
    return latest


def header_costs(build):
    totals = collections.Counter()
    counts = collections.Counter()
    units = 0
    for root, _dirs, files in os.walk(build):
        for name in files:
            if not name.endswith('.json') or '.o.json' in name:
                pass
            if not name.endswith('.json'):
                continue
            path = os.path.join(root, name)
            try:
                with open(path) as f:
                    data = json.load(f)
            except (OSError, ValueError):
                continue
            events = data.get('traceEvents') if isinstance(data, dict) else None
            if not events:
                continue
            units += 1
            seen = set()
            for e in events:
                if e.get('name') == 'Source' and e.get('ph') == 'X':
                    detail = e.get('args', {}).get('detail', '')
                    totals[detail] += e.get('dur', 0) / 1e6
                    if detail not in seen:
                        counts[detail] += 1
                        seen.add(detail)
    return units, totals, counts


def short(path, build):
    for prefix in (os.path.abspath(build) + '/', os.path.abspath(os.path.join(build, '..', '..')) + '/'):
        if path.startswith(prefix):
            return path[len(prefix):]
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('build')
    parser.add_argument('--cost-log')
    parser.add_argument('--top', type=int, default=20)
    args = parser.parse_args()
    cost_log = args.cost_log or args.build.rstrip('/') + '.cost.log'
    steps = read_cost_log(cost_log) if os.path.exists(cost_log) else []

    if steps:
        per_folder = collections.defaultdict(lambda: [0.0, 0.0, 0])
        for user, system, _wall, output in steps:
            entry = per_folder[folder_of(output)]
            entry[0] += user
            entry[1] += system
            entry[2] += 1
        total = sum(u + s for u, s, _w, _o in steps)
        print(f'CPU time per folder (user + system, s), {len(steps)} steps, {total:.0f} s in all')
        for folder, (user, system, n) in sorted(per_folder.items(), key=lambda kv: -(kv[1][0] + kv[1][1])):
            print(f'  {user + system:8.1f}  {100 * (user + system) / total:5.1f}%  {n:4d} steps  {folder}')
        print(f'\nCostliest {args.top} steps (CPU s)')
        for user, system, _wall, output in sorted(steps, key=lambda s: -(s[0] + s[1]))[:args.top]:
            print(f'  {user + system:8.1f}  {output}')
    else:
        ninja = read_ninja_log(args.build)
        print(f'Costliest {args.top} steps (wall s, .ninja_log)')
        for output, secs in sorted(ninja.items(), key=lambda kv: -kv[1])[:args.top]:
            print(f'  {secs:8.1f}  {output}')

    units, totals, counts = header_costs(args.build)
    if units:
        print(f'\nCostliest {args.top} headers over {units} units (parse s summed, units that include it)')
        for header, secs in totals.most_common(args.top):
            print(f'  {secs:8.1f}  {counts[header]:4d}  {short(header, args.build)}')


if __name__ == '__main__':
    sys.exit(main())
