#pragma once
// Finds, in one pass over a text, the best-ranked of many patterns that the
// text holds (anywhere, at its start for a prefix pattern, or as the whole
// text for an equal one): an
// Aho–Corasick automaton over UTF-16 units. Each state knows the best rank,
// by type, among the patterns that end there or at any of its suffixes, so
// that a row's text costs one step per unit however many patterns there are.
#include <QStringView>
#include <QtGlobal>
#include <array>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <vector>

class PatternAutomaton {
public:
    static constexpr int kTypeSlots = 3; // 收入, 支出, any other type
    using Ranks = std::array<int, kTypeSlots>;
    static constexpr int kNone = INT_MAX;

    enum class Where : quint8 { Anywhere, AtStart, Whole };
    // A pattern (already case folded, not empty) of the rule of that rank and type slot.
    void Add(QStringView pattern, Where where, int slot, int rank);
    // Links the states once every pattern is added; Best needs it.
    void Build();
    bool Empty() const { return states_.size() <= 1; }

    // The best rank below best among the patterns the text holds, of the
    // type slot (of any type when slot < 0); best itself when none.
    int Best(QStringView text, int slot, int best) const;

private:
    struct State {
        int Fail = 0;
        int Depth = 0;
        int FirstChild = 0; // into units_ and targets_ once built
        int Children = 0;
        Ranks Anywhere{kNone, kNone, kNone}; // this state's patterns and its suffixes'
        Ranks AtStart{kNone, kNone, kNone};  // prefix patterns ending here, this state's own
        Ranks Whole{kNone, kNone, kNone};    // equal patterns ending here, this state's own
    };
    int Child(int state, char16_t unit) const; // of a state other than the root; -1 for none
    int Next(int state, char16_t unit) const;

    std::vector<State> states_{State{}};
    // While patterns are added: every edge (from, unit, to), in the order made.
    struct Edge {
        int From;
        char16_t Unit;
        int To;
    };
    std::vector<Edge> edges_;
    std::unordered_map<std::uint64_t, int> madeEdges_; // (from, unit) → to
    std::vector<char16_t> units_;                      // each state's children by unit, sorted
    std::vector<int> targets_;
    // The root's next state for every unit (0, the root itself, for none):
    // most of a text's units leave from the root, in one look-up each.
    std::vector<int> rootNext_;
    Ranks best_{kNone, kNone, kNone}; // over every pattern: no text does better
};
