#pragma once

#include "Rect.h"
#include "stage/StageEdit.h"
#include "stage/TrackDrag.h"

#include <QPoint>
#include <memory>

class ProjectDocument;
class Stage;
class StageComposer;

// The action text being worked on and its drag, shared by the add and the edit tool so that a
// drag goes on when the mode changes between them in the middle of a press.
class ActionTextDrag {
public:
    enum class State { Idle, Dragging };

    ActionTextDrag(ProjectDocument& document, const Stage& stage, const StageComposer& composer);

    // The position of the action text last picked or added; -1 for none.
    int CurrentAction() const { return current_; }
    void SetCurrentAction(int position) { current_ = position; }
    // The part of the current action text the drag holds.
    HitZone Held() const { return held_; }
    State GetState() const { return state_; }
    bool Dragging() const { return state_ == State::Dragging; }

    // Starts dragging the current action text by the part held from at; added when the press just made it.
    void Start(HitZone held, const QPoint& at, bool added);
    // One drag step to at.
    void Step(const QPoint& at);
    // Ends the drag; a rectangle a step left partly outside the picture comes back inside.
    void Finish();
    // Ends a drag in progress and records what it changed as one step; nothing without one.
    void FinishAndRecord();
    bool Added() const { return added_; }
    // The drag just finished as one step: the text added (with its text as it is now), or the
    // rectangle moved or resized; null when it changed nothing.
    std::unique_ptr<StageEdit> FinishedEdit() const;

private:
    ProjectDocument& document_;
    const Stage& stage_;
    const StageComposer& composer_;
    State state_ = State::Idle;
    int current_ = -1;
    QPoint last_;
    HitZone held_ = HitZone::Inside;
    bool changed_ = false; // this drag changed the rectangle
    bool added_ = false;
    HitZone startHeld_ = HitZone::Inside;
    Rect start_;
};
