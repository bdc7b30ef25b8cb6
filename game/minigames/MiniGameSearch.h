#pragma once
// Breadth-first search over the moves of a board game: the shortest list of moves from a start to
// a goal. The board games solve their boards with it (MiniGameCannonBall::Solve,
// MiniGameHideTheTreasure::Solve), for the tools that check the shipped boards and play them.
//
//   std::optional<std::vector<int>> moves = RR::ShortestMoves(start, 4, next, isGoal);
//
// State is a value with operator< (a board is small); next(state, move) gives the state after
// move 0 .. moveCount - 1; isGoal(state) tells a solved board. Moves are tried in their order, so
// of several shortest lists the answer is the one with the lowest moves first. An empty list means
// the start is solved already; null means no goal can be reached, or more than maxStates states
// were met on the way (a search that would take too long counts as none).
//
// Threads: any; it holds no state between calls.
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace RR {

template <typename State, typename Next, typename Goal>
std::optional<std::vector<int>> ShortestMoves(const State& start, int moveCount, Next next, Goal isGoal,
                                              size_t maxStates = 1000000) {
    struct Node {
        State state;
        size_t parent;
        int move;
    };
    std::vector<Node> nodes{{start, 0, -1}};
    std::map<State, size_t> seen{{start, 0}};
    for (size_t at = 0; at < nodes.size(); ++at) {
        if (isGoal(nodes[at].state)) {
            std::vector<int> moves;
            for (size_t n = at; n != 0; n = nodes[n].parent)
                moves.insert(moves.begin(), nodes[n].move);
            return moves;
        }
        for (int move = 0; move < moveCount; ++move) {
            State after = next(nodes[at].state, move);
            if (seen.count(after))
                continue;
            if (nodes.size() >= maxStates)
                return std::nullopt;
            seen.emplace(after, nodes.size());
            nodes.push_back({std::move(after), at, move});
        }
    }
    return std::nullopt;
}

} // namespace RR
