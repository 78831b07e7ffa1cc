"""Strongly connected groups of a directed graph (Tarjan's algorithm).

Shared by the developer scripts that look for cycles: check_library_includes
(among the libraries' links) and split_race (among the race folders' include
arrows). A group is a cycle when it holds more than one node; a node that
reaches only itself is not reported.
"""

import sys


def strongly_connected_groups(nodes, links):
    """The groups of more than one node among nodes, each sorted, in the
    order Tarjan's walk closes them. nodes is visited in the order given;
    links maps a node to the nodes it points at (those outside nodes are
    ignored)."""
    nodes = list(nodes)
    members = set(nodes)
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for succ in sorted(links.get(node, ())):
            if succ not in members:
                continue
            if succ not in index:
                visit(succ)
                low[node] = min(low[node], low[succ])
            elif succ in on_stack:
                low[node] = min(low[node], index[succ])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(max(sys.getrecursionlimit(), 10000))
    for node in nodes:
        if node not in index:
            visit(node)
    return groups
