#include "tools/answer_forms.h"
#include "tools/bank_review.h"
#include "tools/reviewer.h"

namespace lumavorn::banktool::review {

// The fair forms of its answers that a question does not accept though a
// free slot is left for them: the forms command's own list, so that what
// check asks for, `forms --write` adds.
void Reviewer::missingFormsAt(const Entry& entry) {
    std::vector<MissingForm> missing = missingForms(records_[entry.number - 1]);
    std::erase_if(missing, [](const MissingForm& m) { return !m.fits; });
    if (missing.empty()) return;
    std::string list;
    for (const MissingForm& m : missing) {
        list += (list.empty() ? "" : ", ") + inQuotes(m.form.text) + " (answer " +
                std::to_string(m.answer) + ", " + m.form.why + ")";
    }
    const bool one = missing.size() == 1;
    std::string message =
        "players would also type " + list + ", which " +
        (one ? "fits a free answer slot: add it" : "fit free answer slots: add them") +
        " ('lumavorn-bank forms --write' does)";
    Warning warning{{entry.number},
                    {Severity::Warning, entry.number, missing.front().answer, std::move(message),
                     kMissingFormKind},
                    true};
    (*sink_)(std::move(warning));
}

}  // namespace lumavorn::banktool::review
