/*
 * Checks the audio classes through the sound log and the playback clock, without a device. The
 * tests step the runtime in frames of 0.02 s, so the expected clip times can be worked out by
 * hand. Log entries are read by index, which needs an empty log when a test begins.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/LogCapture.h"
#include "engine/base/Time.h"
#include "engine/scene/ObjectFile.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

class AudioTest : public ::testing::Test {};

}  // namespace

TEST_F(AudioTest, SourcesPlayTheirLengthInRealTime) {
    AudioClip hit("Hit", 0.5f);
    GameObject* go = GameObject::Create("Sword");
    // Held inactive so that the clip is set before the source is enabled; otherwise playOnAwake
    // would find no clip and start nothing.
    go->SetActive(false);
    auto* source = go->AddComponent<AudioSource>();
    source->clip = &hit;
    source->SetVolume(3);
    EXPECT_FLOAT_EQ(source->volume(), 1);
    go->SetActive(true);  // plays on enable
    EXPECT_TRUE(source->isPlaying());
    ASSERT_EQ(AudioLog::entries().size(), 1u);
    EXPECT_EQ(AudioLog::entries()[0].kind, AudioPlayKind::Play);
    EXPECT_EQ(AudioLog::entries()[0].source, "Sword");

    Time::timeScale = 0;  // a paused game still lets sounds finish
    // Twenty frames of 0.02 s make 0.4 s, short of the clip's 0.5 s.
    Runtime::Get().StepFrames(20, 0.02f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.4f, 1e-4f);
    // Six more frames reach 0.52 s, past the end, so the source stops and its time returns to 0.
    Runtime::Get().StepFrames(6, 0.02f);
    EXPECT_FALSE(source->isPlaying()) << "a non-looping clip ends after its length";
    Time::timeScale = 1;

    source->loop = true;
    source->pitch = 2;
    source->Play();
    Runtime::Get().StepFrames(20, 0.02f);  // 0.8 s of sound
    EXPECT_TRUE(source->isPlaying());
    // In a loop of 0.5 s, 0.8 s wraps to 0.3 s.
    EXPECT_NEAR(source->time(), 0.3f, 1e-4f);

    AudioListener::SetPause(true);
    Runtime::Get().StepFrames(5, 0.02f);
    EXPECT_NEAR(source->time(), 0.3f, 1e-4f) << "the listener's pause holds it";
    AudioListener::SetPause(false);
    source->Pause();
    Runtime::Get().StepFrames(5, 0.02f);
    EXPECT_FALSE(source->isPlaying());
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.3f, 1e-4f) << "paused, not stopped: it goes on from there";
    go->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsPointsDelaysAndRefusals) {
    AudioClip swing("Swing", 1);
    AudioClip step("Step", 0.2f);
    AudioMixer mixer;
    AudioMixerGroup* sfx = mixer.AddGroup("SFX");
    GameObject* go = GameObject::Create("Player");
    go->transform()->SetPosition({1, 2, 3});
    auto* source = go->AddComponent<AudioSource>();
    source->outputAudioMixerGroup = sfx;
    source->SetVolume(0.5f);
    // A one-shot brings its own clip, so the source needs none yet. Its volume of 0.5 times the
    // scale of 0.5 gives the 0.25 checked below.
    source->PlayOneShot(&swing, 0.5f);
    source->PlayOneShot(&swing);
    AudioSource::PlayClipAtPoint(&step, {9, 0, 9}, 0.7f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(AudioLog::Count("Swing"), 2);
    // This refers into the log's vector, so it must be used before the next sound is added, which
    // may move the entries.
    const AudioPlayRecord& first = AudioLog::entries()[0];
    EXPECT_FLOAT_EQ(first.volume, 0.25f);
    EXPECT_EQ(first.position, Vector3(1, 2, 3));
    EXPECT_EQ(first.mixerGroup, "Master/SFX");
    EXPECT_EQ(AudioLog::entries()[2].kind, AudioPlayKind::AtPoint);
    EXPECT_EQ(AudioLog::entries()[2].position, Vector3(9, 0, 9));

    source->clip = &step;
    source->PlayDelayed(0.1f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(AudioLog::Count("Step"), 1) << "not yet started";
    // Six frames make 0.12 s: 0.1 s of delay, then 0.02 s of the clip. The start is logged only
    // once the delay has run out.
    Runtime::Get().StepFrames(6, 0.02f);
    EXPECT_EQ(AudioLog::Count("Step"), 2);
    EXPECT_NEAR(source->time(), 0.02f, 1e-4f);

    LogCapture log;
    source->SetEnabled(false);
    // Each of these three calls gives one warning: the first two are refused because the source is
    // disabled, and the third fails the clip check, which comes before that test.
    source->Play();
    source->PlayOneShot(&swing);
    source->PlayOneShot(nullptr);
    EXPECT_EQ(log.WarningCount(), 3);
    EXPECT_EQ(AudioLog::Count("Swing"), 2);
}

TEST_F(AudioTest, MixerExposesParametersAndGroups) {
    AudioMixer mixer("Main");
    mixer.ExposeParameter("MasterVolume", 0);
    mixer.ExposeParameter("MusicVolume", -10);
    AudioMixerGroup* music = mixer.AddGroup("Music");
    mixer.AddGroup("Ambient", music);

    float value = 123;
    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -80));
    EXPECT_TRUE(mixer.GetFloat("MusicVolume", value));
    EXPECT_FLOAT_EQ(value, -80);
    EXPECT_TRUE(mixer.ClearFloat("MusicVolume"));
    EXPECT_TRUE(mixer.GetFloat("MusicVolume", value));
    EXPECT_FLOAT_EQ(value, -10);
    // A fresh marker value shows that a failed GetFloat leaves its output untouched.
    value = 123;
    EXPECT_FALSE(mixer.SetFloat("FxVolume", 0));
    EXPECT_FALSE(mixer.GetFloat("FxVolume", value));
    EXPECT_FLOAT_EQ(value, 123);
    EXPECT_FALSE(mixer.ClearFloat("FxVolume"));

    // The search matches any part of a path, so "Music" finds both "Master/Music" and
    // "Master/Music/Ambient", while "Master" is in all three paths.
    EXPECT_EQ(mixer.FindMatchingGroups("Music").size(), 2u);
    EXPECT_EQ(mixer.FindMatchingGroups("Master").size(), 3u);
    EXPECT_EQ(mixer.FindMatchingGroups("Music/Ambient")[0]->audioMixer(), &mixer);

    AudioListener::SetVolume(-1);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
    EXPECT_EQ(AudioClip::Create("Bad", 10, 0, 44100), nullptr);
    auto generated = AudioClip::Create("Tone", 22050, 1, 44100);
    ASSERT_TRUE(generated);
    // 22050 samples at 44100 a second last 0.5 s.
    EXPECT_FLOAT_EQ(generated->length(), 0.5f);
    EXPECT_EQ(generated->samples(), 22050);
}

TEST_F(AudioTest, SceneRecordsSetSourceFields) {
    const auto records = nlohmann::json::parse(R"([{"name": "Torch", "components": [
        {"type": "AudioSource", "fields": {"volume": 0.3, "loop": true, "playOnAwake": false,
                                            "spatialBlend": 1, "rolloffMode": "Linear"}}]}])");
    const auto roots = ObjectFile::ReadLive(records, nullptr, "test");
    ASSERT_EQ(roots.size(), 1u);
    auto* source = roots[0]->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_FLOAT_EQ(source->volume(), 0.3f);
    EXPECT_TRUE(source->loop);
    EXPECT_FALSE(source->playOnAwake);
    EXPECT_EQ(source->rolloffMode, AudioRolloffMode::Linear);
    // The volume is a private member reached through a registered property, so this checks that a
    // copy of the object carries it as well.
    EXPECT_FLOAT_EQ(Object::Instantiate(roots[0])->GetComponent<AudioSource>()->volume(), 0.3f);
}
