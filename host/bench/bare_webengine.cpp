// Reference for the start-up benchmark: a bare Qt WebEngine window that loads
// a one-line page whose script makes one web-channel call. Prints "ready" on
// that call and exits; with --stay it prints "ready" and stays open, so that
// its idle memory can be measured.

#include <QApplication>
#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <cstdio>

class Probe : public QObject {
    Q_OBJECT
public:
    explicit Probe(bool stay) : stay_(stay) {}
    Q_INVOKABLE void ready() {
        std::printf("ready\n");
        std::fflush(stdout);
        if (!stay_) QCoreApplication::exit(0);
    }

private:
    bool stay_;
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWebEngineView view;
    QFile lib(":/qtwebchannel/qwebchannel.js");
    lib.open(QIODevice::ReadOnly);
    QWebEngineScript script;
    script.setSourceCode(QString::fromUtf8(lib.readAll()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    view.page()->scripts().insert(script);
    QWebChannel channel;
    Probe probe(app.arguments().contains(QStringLiteral("--stay")));
    channel.registerObject("probe", &probe);
    view.page()->setWebChannel(&channel);
    view.setHtml("<script>new QWebChannel(qt.webChannelTransport, c => c.objects.probe.ready())</script>");
    view.resize(800, 600);
    return app.exec();
}

#include "bare_webengine.moc"
