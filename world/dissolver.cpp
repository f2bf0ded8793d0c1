/*
 * Runs a fade in steps: disso starts a delay, the delay sets dsv, and Update then lowers amount
 * and writes it to the materials until it reaches the end.
 */
#include "world/dissolver.h"

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(dissolver, Behaviour, Rend, Mat, dsv, amount, delayTime);

void dissolver::DeclareMessages(MessageTable& t) const {
    t.On("disso", &dissolver::disso);
    t.On("resetAmount", &dissolver::resetAmount);
}

void dissolver::Start() {
    // Each body part gets a material of its own, so one creature's fade doesn't show
    // on every creature that shares the asset.
    for (size_t i = 0; i < Rend.size() && i < Mat.size(); ++i) {
        if (!Rend[i] || !Mat[i]) continue;
        Rend[i]->SetSharedMaterial(Mat[i]);
        // Called for its effect, not its result: this is what gives the renderer its own instance
        // of the material just assigned.
        Rend[i]->material();
    }
}

void dissolver::disso() {
    // After a finished fade amount rests at −1, where Update keeps clearing dsv; starting from 1
    // again lets the next fade run.
    amount = 1;
    StartCoroutine(StartAfterDelay());
}

Coroutine dissolver::StartAfterDelay() {
    co_await WaitForSeconds(delayTime == 0 ? 1.0f : delayTime);
    dsv = true;
}

void dissolver::Update() {
    if (amount <= -1) {
        dsv = false;
        amount = -1;
    } else if (dsv) {
        // The way from 1 to −1 takes about 200 frames, or some 3.3 s at 60 frames a second.
        amount -= 0.01f;
        SetPower(amount);
    }
}

void dissolver::resetAmount() {
    SetPower(1);
}

void dissolver::SetPower(float value) {
    for (const auto& r : Rend) {
        if (!r) continue;
        if (Material* m = r->material()) m->SetFloat("_DissolvePower", value);
    }
}
