// A window that drags the files named on its command line, as a file
// manager does, when the mouse is pressed on it. Scenario tests press the
// mouse here with xdotool and let it go over a window of the program.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace
{

class DragSource : public QWidget
{
public:
    explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls))
    {
        setWindowTitle(QStringLiteral("dragsource"));
        resize(120, 80);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *data = new QMimeData;
        data->setUrls(m_urls);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        // The scenario waits for the target's answer before it lets go.
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            std::fprintf(stderr, "%s\n", action == Qt::CopyAction ? "accepted" : "not accepted");
            std::fflush(stderr);
        });
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        // The scenario reads whether the drop was taken.
        std::printf("%s\n", action == Qt::CopyAction ? "dropped" : "refused");
        std::fflush(stdout);
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString &path : app.arguments().mid(1))
        urls.append(QUrl::fromLocalFile(path));
    DragSource source(urls);
    source.move(0, 0);
    source.show();
    return app.exec();
}
