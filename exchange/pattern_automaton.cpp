/*
 * Grows a trie of patterns, links it into an automaton and runs texts through it. Add makes states
 * and notes their edges, Build sorts the edges into flat child arrays and sets the fail links, and
 * Best follows them one text unit at a time. Every Add must come before the single Build, which
 * drops the edge map that Add relies on.
 */
#include "exchange/pattern_automaton.h"

#include <algorithm>
#include <deque>

namespace {

int Pick(const PatternAutomaton::Ranks& ranks, int slot) {
    return slot >= 0 ? ranks[std::size_t(slot)] : *std::min_element(ranks.begin(), ranks.end());
}

void Lower(PatternAutomaton::Ranks& into, const PatternAutomaton::Ranks& from) {
    for (std::size_t slot = 0; slot < into.size(); ++slot)
        into[slot] = std::min(into[slot], from[slot]);
}

} // namespace

void PatternAutomaton::Add(QStringView pattern, Where where, int slot, int rank) {
    int state = 0;
    for (const QChar unit : pattern) {
        // State above, 16-bit unit below: state 3 with 'a' (0x61) gives 0x30061, so no two edges
        // share a key.
        const std::uint64_t key = (std::uint64_t(state) << 16) | unit.unicode();
        const auto [edge, made] = madeEdges_.try_emplace(key, int(states_.size()));
        if (made) {
            states_.push_back(State{.Depth = states_[std::size_t(state)].Depth + 1});
            edges_.push_back({state, unit.unicode(), edge->second});
        }
        state = edge->second;
    }
    // Taken only after the loop, since push_back may move the states and leave a reference
    // dangling.
    State& end = states_[std::size_t(state)];
    Ranks& ranks = where == Where::Anywhere  ? end.Anywhere
                   : where == Where::AtStart ? end.AtStart
                                             : end.Whole;
    int& kept = ranks[std::size_t(slot)];
    // The same pattern may come from several rules; the lowest rank, the earliest rule, stays.
    kept = std::min(kept, rank);
    best_[std::size_t(slot)] = std::min(best_[std::size_t(slot)], rank);
}

void PatternAutomaton::Build() {
    // Puts a state's children side by side and in unit order, which FirstChild and the binary
    // search in Child depend on.
    std::stable_sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) {
        return a.From != b.From ? a.From < b.From : a.Unit < b.Unit;
    });
    units_.clear();
    targets_.clear();
    if (!Empty()) rootNext_.assign(0x10000, 0);
    for (const Edge& edge : edges_) {
        State& from = states_[std::size_t(edge.From)];
        if (from.Children++ == 0) from.FirstChild = int(units_.size());
        units_.push_back(edge.Unit);
        targets_.push_back(edge.To);
        if (edge.From == 0) rootNext_[edge.Unit] = edge.To;
    }
    edges_ = {};
    madeEdges_ = {};
    // Breadth first, so that a state's fail link is linked before its children's.
    std::deque<int> queue;
    // The root's children keep their default fail link, the root.
    for (int child = 0; child < states_[0].Children; ++child)
        queue.push_back(targets_[std::size_t(states_[0].FirstChild) + std::size_t(child)]);
    while (!queue.empty()) {
        const int state = queue.front();
        queue.pop_front();
        const State& from = states_[std::size_t(state)];
        for (int child = 0; child < from.Children; ++child) {
            const std::size_t at = std::size_t(from.FirstChild) + std::size_t(child);
            const int target = targets_[at];
            // With patterns "ab" and "b", the state for "ab" fails to the one for "b", so reading
            // "ab" finds both.
            const int fail = state == 0 ? 0 : Next(from.Fail, units_[at]);
            State& to = states_[std::size_t(target)];
            to.Fail = fail == target ? 0 : fail;
            // Only Anywhere is inherited: a suffix does not begin where the text does, so its
            // AtStart and Whole ranks must not count here.
            Lower(to.Anywhere, states_[std::size_t(to.Fail)].Anywhere);
            queue.push_back(target);
        }
    }
}

int PatternAutomaton::Child(int state, char16_t unit) const {
    const State& from = states_[std::size_t(state)];
    const auto first = units_.begin() + from.FirstChild;
    const auto last = first + from.Children;
    const auto found = std::lower_bound(first, last, unit);
    return found != last && *found == unit ? targets_[std::size_t(found - units_.begin())] : -1;
}

int PatternAutomaton::Next(int state, char16_t unit) const {
    // Ends because each fail link leads to a shallower state and the root answers for every unit.
    for (;;) {
        if (state == 0) return rootNext_[unit];
        const int child = Child(state, unit);
        if (child >= 0) return child;
        state = states_[std::size_t(state)].Fail;
    }
}

int PatternAutomaton::Best(QStringView text, int slot, int best) const {
    // Skips the text when even the best rank of all patterns in this slot could not beat best.
    if (Empty() || Pick(best_, slot) >= best) return best;
    int state = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        state = Next(state, text[at].unicode());
        if (state == 0) continue;
        const State& here = states_[std::size_t(state)];
        best = std::min(best, Pick(here.Anywhere, slot));
        // Depth equals the units read only if the state spells the text from its start. For "xab"
        // and pattern "ab" it is 2 against 3, so prefix and whole patterns are passed over.
        if (here.Depth != at + 1) continue;
        best = std::min(best, Pick(here.AtStart, slot));
        if (at + 1 == text.size()) best = std::min(best, Pick(here.Whole, slot));
    }
    return best;
}
