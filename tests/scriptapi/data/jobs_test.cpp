// Sleep, pack and awake jobs: the worker count a processor count gives, the
// jobs run at once in the temporary-files mode, objects slept and woken by the
// workers, and the order the queue keeps when every slot or the job's object
// is busy (told by the slot a held-back job receives); what the queuing
// detaches and attaches back, a job whose object was removed, and a wake that
// waits for the object's job.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/datacontainer.h"
#include "foundation/globals.h"  // Required for: TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK
#include "mesh/object/object3d.h"
#include "mesh/object/objectblock.h"
#include "play_harness.h"
#include "render/api.h"  // Required for: getNumCores()
#include "scene/qel.h"
#include "scene_tables.h"  // Required for: AddWorld()
#include "script/program.h"  // Required for: SCRIPT_COMPILE_TREE
#include "scriptapi/sceneobjects.h"
#include "scriptapi/script_collision.h"  // Required for: ScriptWakeObject()
#include "scriptapi/script_jobs.h"

namespace {

int gProcessors = 4;
int Processors() { return gProcessors; }

// Jobs of the held body wait until their object's index is let go; each
// records the worker slot it ran in.
std::mutex gLock;
std::condition_variable gChanged;
std::vector<bool> gLetGo;
std::vector<int> gSlotOf;
std::vector<int> gDone;

void HeldBody(SPA* job) {
  std::unique_lock<std::mutex> hold(gLock);
  gSlotOf[job->index] = job->slot;
  gChanged.notify_all();
  gChanged.wait(hold, [job] { return bool(gLetGo[job->index]); });
  gDone[job->index]++;
  delete job;
}

void LetGo(int index) {
  std::lock_guard<std::mutex> hold(gLock);
  gLetGo[index] = true;
  gChanged.notify_all();
}

// The index the queue's wait lets go when it yields (-1: none): a job ends
// only while the queue waits, so a job queued without waiting finds it held.
int gLetGoOnYield = -1;
void YieldLettingGo() {
  if (gLetGoOnYield >= 0) LetGo(gLetGoOnYield);
  std::this_thread::yield();
}

class ObjectJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = new QEL;
    for (int i = 0; i < kObjects; ++i) {
      scene->World[i] = new CObject3D;
      scene->World[i]->Cube(1, 1, 1);
    }
    scene->nbWorld = kObjects;
    gLetGo.assign(kObjects, false);
    gSlotOf.assign(kObjects, -1);
    gDone.assign(kObjects, 0);
    SPANB = -1;
    savedYield = ScriptJobYield;
    FreeTemporaryFilesProtocol();
  }
  void TearDown() override {
    for (int i = 0; i < kObjects; ++i) LetGo(i);
    WaitWorkTerminated();
    ScriptJobBody = DoSPA;
    ScriptJobProcessors = getNumCores;
    ScriptJobYield = savedYield;
    gLetGoOnYield = -1;
    SPANB = -1;
    FreeTemporaryFilesProtocol();
    for (int i = 0; i < kObjects; ++i)
      if (CObject3D* o = scene->World[i]) {
        o->Free();
        delete o;
      }
    scene->nbWorld = 0;
    delete scene;
  }
  static const int kObjects = 13;
  // Jobs held by HeldBody, let go by the queue's waits, on that many processors.
  static void HoldJobs(int processors) {
    gProcessors = processors;
    ScriptJobProcessors = Processors;
    ScriptJobBody = HeldBody;
    ScriptJobYield = YieldLettingGo;
  }
  QEL* scene = nullptr;
  void (*savedYield)() = nullptr;
};

TEST_F(ObjectJobs, TheWorkerSlotsFollowTheProcessorCount) {
  const int cases[][2] = {{1, 2}, {2, 2}, {3, 3}, {11, 11}, {12, 12}, {16, 12}};
  for (const auto& c : cases) EXPECT_EQ(ScriptJobWorkers(c[0]), c[1]) << c[0];
  // Set by the first job through the processor count.
  gProcessors = 1;
  ScriptJobProcessors = Processors;
  ScriptJobBody = HeldBody;
  AddToProcess(scene, 0, SPA_SLEEP_WORLD);
  EXPECT_EQ(SPANB, 2);
  LetGo(0);
  WaitWorkTerminated();
  EXPECT_EQ(gDone[0], 1);
  for (int k = 0; k < SPA_SLOTS; ++k) EXPECT_EQ(SPAFlags[k].load(), 0) << k;
}

TEST_F(ObjectJobs, WorkersSleepAndWakeObjectsWhole) {
  gProcessors = 3;
  ScriptJobProcessors = Processors;
  const int vertices = scene->World[0]->nVertices;
  for (int i = 0; i < kObjects; ++i) AddToProcess(scene, i, i % 2 ? SPA_PACK_WORLD : SPA_SLEEP_WORLD);
  for (int i = 0; i < kObjects; ++i) AddToProcess(scene, i, SPA_AWAKE_WORLD);  // each after its own sleep
  WaitWorkTerminated();
  for (int i = 0; i < kObjects; ++i) {
    EXPECT_EQ(scene->World[i]->Asleep, 0) << i;
    EXPECT_EQ(scene->World[i]->nVertices, vertices) << i;
  }
  // Outside the table, or a mode that is none: no job.
  ScriptJobBody = HeldBody;
  const int bad[] = {-1, kObjects, SCENE_OBJECTS};
  for (int index : bad) AddToProcess(scene, index, SPA_SLEEP_WORLD);
  AddToProcess(scene, 0, SPA_SLEEP_ADDED);  // no added object 0
  AddToProcess(scene, 0, 7);
  AddToProcess(nullptr, 0, SPA_SLEEP_WORLD);
  for (int k = 0; k < SPA_SLOTS; ++k) EXPECT_EQ(SPAFlags[k].load(), 0) << k;
}

TEST_F(ObjectJobs, TemporaryFilesModeRunsTheJobAtOnce) {
  char folder[] = "/tmp/velmora_jobs_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  char saved[sizeof TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK];
  memcpy(saved, TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, sizeof saved);
  snprintf(TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, sizeof TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, "%s/", folder);
  InitTemporaryFilesProtocol();
  CObject3D* o = scene->World[2];
  const int vertices = o->nVertices;
  AddToProcess(scene, 2, SPA_SLEEP_WORLD);
  EXPECT_NE(o->Asleep, 0);
  EXPECT_GE(o->TempFile, 0);
  WaitWorkTerminated();
  AddToProcess(scene, 2, SPA_AWAKE_WORLD);
  EXPECT_EQ(o->Asleep, 0);
  EXPECT_EQ(o->nVertices, vertices);
  EXPECT_EQ(SPANB, -1);  // no worker was needed
  FreeTemporaryFilesProtocol();
  memcpy(TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, saved, sizeof saved);
  const std::string remove = std::string("rm -rf ") + folder;
  EXPECT_EQ(system(remove.c_str()), 0);
}

TEST_F(ObjectJobs, AThirteenthJobWaitsForAFreeSlot) {
  HoldJobs(16);
  for (int i = 0; i < 12; ++i) AddToProcess(scene, i, SPA_SLEEP_WORLD);
  ASSERT_EQ(SPANB, 12);
  gLetGoOnYield = 5;  // the sixth job ends while the queue waits: its slot is the one free
  AddToProcess(scene, 12, SPA_SLEEP_WORLD);
  gLetGoOnYield = -1;
  for (int i = 0; i < kObjects; ++i) LetGo(i);
  WaitWorkTerminated();
  EXPECT_EQ(gSlotOf[5], 5);
  EXPECT_EQ(gSlotOf[12], 5);
  for (int i = 0; i < kObjects; ++i) EXPECT_EQ(gDone[i], 1) << i;
}

TEST_F(ObjectJobs, ASecondJobOnOneObjectWaitsForTheFirst) {
  // With slots free, the second job on object 0 still waits for the first and
  // then gets its slot 0: two workers never hold one object.
  HoldJobs(4);
  AddToProcess(scene, 0, SPA_SLEEP_WORLD);
  {
    std::unique_lock<std::mutex> hold(gLock);
    gChanged.wait(hold, [] { return gSlotOf[0] == 0; });
    gSlotOf[0] = -1;  // the second job writes it again
  }
  gLetGoOnYield = 0;
  AddToProcess(scene, 0, SPA_PACK_WORLD);  // the held body left the object awake
  WaitWorkTerminated();
  gLetGoOnYield = -1;
  EXPECT_EQ(gSlotOf[0], 0);
  EXPECT_EQ(gDone[0], 2);
}

TEST_F(ObjectJobs, ReleasingAnObjectWaitsForItsJob) {
  HoldJobs(4);
  AddToProcess(scene, 4, SPA_SLEEP_WORLD);
  CObject3D* o = scene->World[4];
  scene->World[4] = nullptr;
  gLetGoOnYield = 4;
  ScriptReleaseObject(scene, SCRIPT_WORLD_TABLE, 4, o);
  {
    std::lock_guard<std::mutex> hold(gLock);
    EXPECT_EQ(gDone[4], 1);  // the job had ended when the object went
  }
  WaitWorkTerminated();
  gLetGoOnYield = -1;
}

TEST_F(ObjectJobs, ThePlayStopWaitsForTheWorkers) {
  // A job queued during play and still held at the stop: the stop's wait lets
  // it end, and no worker is busy once play has stopped.
  HoldJobs(4);
  gLetGoOnYield = 0;
  const auto build = [] {
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    AddWorld(o);
  };
  const play::Run run = play::RunScript(play::Script("", ""), build, SCRIPT_COMPILE_TREE, 1,
                                        [](Program*) { AddToProcess(&Scene, 0, SPA_SLEEP_WORLD); });
  ASSERT_TRUE(run.compiled) << run.messages;
  int busy = 0;
  for (int k = 0; k < SPA_SLOTS; ++k) busy += SPAFlags[k].load();
  EXPECT_EQ(busy, 0);
  for (int i = 0; i < kObjects; ++i) LetGo(i);
  WaitWorkTerminated();
  gLetGoOnYield = -1;
  EXPECT_EQ(gDone[0], 1);
}

// Jobs that run DoSPA once the gate opens; the queue's wait opens it.
std::mutex gGateLock;
std::condition_variable gGateChanged;
bool gGateOpen = false;

void GatedBody(SPA* job) {
  {
    std::unique_lock<std::mutex> hold(gGateLock);
    gGateChanged.wait(hold, [] { return gGateOpen; });
  }
  DoSPA(job);
}

void OpenGate() {
  std::lock_guard<std::mutex> hold(gGateLock);
  gGateOpen = true;
  gGateChanged.notify_all();
}

void YieldOpening() {
  OpenGate();
  std::this_thread::yield();
}

// The buffers released, and the threads that released them.
std::vector<std::thread::id> gFreedOn;
void RecordFree(CVertexBuffer*) { gFreedOn.push_back(std::this_thread::get_id()); }

// The object's block in full form: its vertices, faces and keys byte for byte.
std::string Block(CObject3D* o) {
  CDataContainer out;
  const unsigned char full = o->Full;
  o->Full = 1;
  o->store(&out);
  o->Full = full;
  return std::string(out.getData(), out.getLength());
}

// The packed block of a sleeping object: its 8-byte header and its bytes.
std::string PackedBytes(const CObject3D* o) {
  if (!o->Packed) return "";
  const unsigned char* p = static_cast<const unsigned char*>(o->Packed);
  const unsigned n = unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24;
  const unsigned length = unsigned(p[4]) | unsigned(p[5]) << 8 | unsigned(p[6]) << 16 | unsigned(p[7]) << 24;
  return std::string(reinterpret_cast<const char*>(p), 8 + (n == 0xFFFFFFFFu ? length : n));
}

CObject3D* KeyedCube() {
  CObject3D* o = new CObject3D;
  o->Cube(1, 2, 3);
  o->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o->Keys[k] = new CShortVertex[o->nVertices]();
    for (int i = 0; i < o->nVertices; ++i) o->Keys[k][i].Stok = CVector{float(i), float(k), 0.5f};
  }
  o->CalculateNormals(-1);  // as a wake leaves them, with its work marks
  return o;
}

class ObjectJobsDetached : public ObjectJobs {
 protected:
  void SetUp() override {
    ObjectJobs::SetUp();
    savedFree = FreeVBHook;
    FreeVBHook = RecordFree;
    gFreedOn.clear();
    gGateOpen = false;
    gProcessors = 4;
    ScriptJobProcessors = Processors;
    ScriptJobBody = GatedBody;
  }
  void TearDown() override {
    OpenGate();
    WaitWorkTerminated();
    FreeVBHook = savedFree;
    ObjectJobs::TearDown();
  }
  FreeVBFunction savedFree = nullptr;
};

TEST_F(ObjectJobsDetached, TheQueuingDetachesTheObjectAndAttachesTheResult) {
  CObject3D* o = scene->World[0];
  int vb = 0;
  o->VB = reinterpret_cast<CVertexBuffer*>(&vb);
  std::unique_ptr<CObject3D> twin(new CObject3D);
  twin->Cube(1, 1, 1);
  ASSERT_EQ(Block(twin.get()), Block(o));
  ASSERT_GE(twin->sleep(), 0);
  AddToProcess(scene, 0, SPA_SLEEP_WORLD);
  // Asleep at once, before the worker has run, its buffer released here.
  EXPECT_EQ(o->Asleep, 1);
  EXPECT_EQ(o->nVertices, 0);
  EXPECT_EQ(o->Vertices, nullptr);
  EXPECT_EQ(o->VB, nullptr);
  ASSERT_EQ(gFreedOn.size(), 1u);
  EXPECT_EQ(gFreedOn[0], std::this_thread::get_id());
  OpenGate();
  WaitWorkTerminated();
  // The landed sleep's bytes.
  EXPECT_EQ(o->Asleep, 1);
  ASSERT_NE(o->Packed, nullptr);
  EXPECT_EQ(PackedBytes(o), PackedBytes(twin.get()));
  twin->Free();
}

TEST_F(ObjectJobsDetached, SleepAndWakeGiveTheObjectBackByteForByte) {
  ScriptJobBody = DoSPA;
  const int modes[][2] = {{SPA_SLEEP_WORLD, SPA_AWAKE_WORLD}, {SPA_PACK_WORLD, SPA_AWAKE_WORLD}};
  for (const auto& m : modes) {
    CObject3D* o = KeyedCube();
    std::unique_ptr<CObject3D> twin(KeyedCube());
    const std::string before = Block(o);
    scene->World[5]->Free();
    delete scene->World[5];
    scene->World[5] = o;
    AddToProcess(scene, 5, m[0]);
    WaitWorkTerminated();
    ASSERT_EQ(m[0] == SPA_SLEEP_WORLD ? twin->sleep() : twin->pack(), int(PackedBytes(o).size())) << m[0];
    EXPECT_EQ(PackedBytes(o), PackedBytes(twin.get())) << m[0];
    AddToProcess(scene, 5, m[1]);
    WaitWorkTerminated();
    EXPECT_EQ(o->Asleep, 0);
    EXPECT_EQ(o->nKeys, 2);
    EXPECT_EQ(Block(o), before) << m[0];
    twin->awake();
    EXPECT_EQ(Block(twin.get()), before) << m[0];
    twin->Free();
  }
}

TEST_F(ObjectJobsDetached, AJobWhoseObjectWasRemovedAttachesNothing) {
  CObject3D* removed = scene->World[1];
  AddToProcess(scene, 1, SPA_SLEEP_WORLD);
  CObject3D* now = new CObject3D;
  now->Cube(1, 1, 1);
  const std::string whole = Block(now);
  scene->World[1] = now;  // the index names another object while the job runs
  OpenGate();
  WaitWorkTerminated();
  EXPECT_EQ(now->Asleep, 0);
  EXPECT_EQ(Block(now), whole);
  removed->Free();
  delete removed;
}

TEST_F(ObjectJobsDetached, WakingABusyObjectWaitsForItsJob) {
  CObject3D* o = scene->World[2];
  const std::string whole = Block(o);
  AddToProcess(scene, 2, SPA_SLEEP_WORLD);
  ScriptJobYield = YieldOpening;  // the job ends while the wake waits
  ScriptWakeObject(o);
  EXPECT_EQ(o->Asleep, 0);
  EXPECT_EQ(Block(o), whole);
  WaitWorkTerminated();
  EXPECT_EQ(o->Asleep, 0);
  EXPECT_EQ(Block(o), whole);
}

}  // namespace
