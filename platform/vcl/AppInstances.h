#pragma once
// The single-instance guard of the program: the first instance holds a lock for the whole run and
// listens for later starts; a later start hands over its command line, brings the first instance
// to the front and is told to end.

#include "Classes.h"

#include <functional>
#include <string>
#include <vector>

class QLockFile;
class QLocalServer;

class TAppInstances : public TComponent {
public:
    explicit TAppInstances(TComponent* owner);
    ~TAppInstances() override;

    // Takes the guard for `scope` (one installation: its program folder). True for the first
    // instance, which keeps the guard until it ends; false when another instance runs, which has
    // then been asked to come to the front.
    bool Check(const std::string& scope, const std::vector<std::string>& commandLine);

    // The first instance's reaction to a later start; by default the program's windows come to
    // the front. The command line handed over is passed along.
    std::function<void(const std::vector<std::string>& commandLine)> OnInstanceCreated;

private:
    bool HandOver(const std::string& name, const std::vector<std::string>& commandLine);
    QLockFile* m_lock = nullptr;
    QLocalServer* m_server = nullptr;
};
