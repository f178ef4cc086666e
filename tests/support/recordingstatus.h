#pragma once
// A transfer status that remembers everything it was told: texts, link
// failures as values and (through the programs' one mapping) as their text.

#include "common/linktexts.h"
#include "link/transferstatus.h"

#include <functional>
#include <string>
#include <vector>

struct RecordingStatus : linktexts::TextStatus {
    struct Line {
        std::string text;
        gktlink::StatusColour colour;
    };
    std::vector<Line> lines;
    std::vector<std::string> firmwareIds;
    std::vector<gktlink::LinkFailure> failures;
    int progressMax = -1;
    std::vector<int> positions;
    // Called with every progress position, after it was recorded.
    std::function<void(int)> onProgress;

    void SetStatus(const std::string& text, gktlink::StatusColour colour) override {
        lines.push_back({text, colour});
    }
    void SetProgressMax(int max) override {
        progressMax = max;
        positions.clear();
    }
    void SetProgress(int position) override {
        positions.push_back(position);
        if (onProgress)
            onProgress(position);
    }
    void SetFirmwareId(const std::string& id) override { firmwareIds.push_back(id); }
    void LinkFailed(const gktlink::LinkFailure& failure) override {
        failures.push_back(failure);
        TextStatus::LinkFailed(failure);
    }

    std::string Last() const { return lines.empty() ? std::string() : lines.back().text; }
    gktlink::StatusColour LastColour() const {
        return lines.empty() ? gktlink::StatusColour::Normal : lines.back().colour;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& l : lines)
            t.push_back(l.text);
        return t;
    }
};
