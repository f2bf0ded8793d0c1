#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Experience.h"
#include "core/ScriptableQuest.h"
#include "engine/render/Camera.h"
#include "player/tests/PlayerFixture.h"
#include "world/PlayerQuests.h"

// A living level-1 player with a three-slot bag, experience and the quest log, a main
// camera with its message marker, over the quest test assets.
class QuestFixture : public PlayerFixture {
protected:
    QuestFixture() : PlayerFixture("world/tests/QuestResources", 3, 10) {}

    void BeforePlayer() override {
        engine::GameObject* cam = engine::GameObject::Create("Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::Camera>();
        engine::GameObject::Create("Marker")->SetTag("camText");
    }
    void AddToPlayer() override {
        experience = player->AddComponent<Experience>();
        experience->level = level;
    }
    void AddToPlayerLast() override {
        log = player->AddComponent<PlayerQuests>();
        log->health = health;
        log->level = level;
        log->experience = experience;
        log->inventory = bag;
    }
    static ScriptableQuest& Q(const std::string& name) { return ScriptableQuest::Get(name); }

    Experience* experience = nullptr;
    PlayerQuests* log = nullptr;
};
