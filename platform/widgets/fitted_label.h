#pragma once
// A label that shows its whole text up to a given right edge: as wide as the
// text needs, and, for a text longer than that room, in a smaller font.
#include <QString>

class QLabel;

// Sets the label's text and width so that it ends at right at the latest (in
// its parent's coordinates); a text that fits keeps the parent's font.
void ShowWholeText(QLabel* label, const QString& text, int right);
