#include "tools/reviewer.h"

#include <algorithm>
#include <map>

#include "tools/bank_source.h"

namespace lumavorn::banktool::review {

// Once the answers of one are on the screen the other is no question any
// more. Questions are grouped by the forms they accept (a hash of each
// form, not every pair), and each group of questions that share answers is
// reported once, at its second question. Counts and years are exempt: two
// numbers give nothing away. Blank fields and fields of zero bytes (a short
// answer file) accept nothing a player types, so they share nothing.
void Reviewer::prepareSharedAnswers() {
    std::unordered_map<std::string_view, std::vector<std::size_t>> byForm;
    for (const Entry& entry : entries_) {
        for (const std::string& form : entry.forms) {
            if (!isPlayable(form)) continue;
            byForm[form].push_back(entry.number - 1);
        }
    }
    std::vector<std::size_t> parent(entries_.size());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    auto root = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    std::vector<std::pair<std::string_view, std::size_t>> sharedForms;  // form, a holder
    for (const auto& [form, holders] : byForm) {
        if (holders.size() < 2) continue;
        const auto anchor = std::find_if(holders.begin(), holders.end(),
                                         [&](std::size_t i) { return !entries_[i].isNumeric(); });
        if (anchor == holders.end()) continue;
        for (std::size_t i : holders) parent[root(i)] = root(*anchor);
        sharedForms.emplace_back(form, *anchor);
    }
    std::sort(sharedForms.begin(), sharedForms.end());
    std::map<std::size_t, Forms> formsOfGroup;  // root -> forms
    for (const auto& [form, holder] : sharedForms) {
        formsOfGroup[root(holder)].emplace_back(form);
    }
    std::map<std::size_t, std::vector<std::size_t>> members;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (formsOfGroup.contains(root(i))) members[root(i)].push_back(i + 1);
    }
    for (auto& [group, numbers] : members) {
        Forms& forms = formsOfGroup[group];
        const std::size_t listed = std::min<std::size_t>(forms.size(), 6);
        std::string shown = quotedList(Forms(forms.begin(), forms.begin() + listed));
        if (forms.size() > listed)
            shown += " and " + std::to_string(forms.size() - listed) + " more";
        const std::size_t first = numbers[0];
        const std::size_t at = numbers[1];
        std::vector<std::size_t> others = numbers;
        others.erase(others.begin() + 1);
        sharedAt_[at] = {first, (forms.size() == 1 ? "shares the answer " : "shares the answers ") +
                                    shown + " with question" + (others.size() == 1 ? " " : "s ") +
                                    numberList(others) +
                                    (others.size() == 1 ? ": one gives the other away"
                                                        : ": each gives the others away")};
    }
}

void Reviewer::sharedAnswersAt(std::size_t n) {
    const auto found = sharedAt_.find(n);
    if (found == sharedAt_.end()) return;
    warn(n, found->second.first, std::move(found->second.second), "questions that share an answer");
    sharedAt_.erase(found);
}

}  // namespace lumavorn::banktool::review
