#!/usr/bin/env python3
"""The authors' path, run as written: "From a spreadsheet to a quiz your class
plays" gives the same commands in README.md, in lumavorn-bank(6) and in
docs/bank-format.md. This test takes them from the three texts, expects them
to be the same commands, installs the build into a temporary root as the
package lays it out (DESTDIR=ROOT, prefix /usr), and runs each command with
sh in a fresh folder holding geography.csv, a 30-row sheet of capitals with
accents, letters code page 437 lacks and one row that repeats an earlier
question.

What is substituted: PATH is ROOT/usr/games followed by /usr/bin and /bin (so
`lumavorn-bank` and `lumavorn` are the installed ones and no other), HOME is
the temporary folder, and an absolute path under /usr/games or
/usr/share/games/lumavorn in a command, should one name it, becomes the same
path under ROOT. Nothing else in the commands is changed. The environment is
only that, the UTF-8 locale, the title drawn unpaced (LUMAVORN_NO_PACING) and
a sanitizer build's *SAN_OPTIONS.

Usage: authors_path_test.py CMAKE BUILD_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
RECORD = 128
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def readmeCommands():
    text = open(os.path.join(SOURCE, "README.md"), encoding="utf-8").read()
    block = re.search(r"<!-- authors' path:.*?-->\n(.*?)<!-- end of the authors' path -->", text,
                      re.S)
    return [line[6:] for line in block.group(1).splitlines() if line.startswith("    $ ")]


def manualCommands():
    text = open(os.path.join(SOURCE, "docs/man/lumavorn-bank.6"), encoding="utf-8").read()
    section = text[text.index(".Ss From a spreadsheet to a quiz your class plays"):]
    block = section[section.index(".Bd -literal"):section.index(".Ed")]
    unescaped = block.replace("\\-", "-").replace("\\&", "").replace("\\e", "\\")
    return [line[2:] for line in unescaped.splitlines() if line.startswith("$ ")]


def guideCommands():
    text = open(os.path.join(SOURCE, "docs/bank-format.md"), encoding="utf-8").read()
    section = text[text.index("**From a spreadsheet to a quiz your class plays**"):]
    lines = []
    for line in section.splitlines()[1:]:
        if line.startswith("    $ "):
            lines.append(line[6:])
        elif lines and not line.startswith("    "):
            break
    return lines


def install(cmake, build, root):
    env = dict(os.environ, DESTDIR=root)
    subprocess.run([cmake, "--install", build, "--prefix", "/usr"], env=env, check=True,
                   stdout=subprocess.DEVNULL)


def sheet():
    """The fixture's rows (after its header): question and first answer."""
    with open(os.path.join(HERE, "geography.csv"), encoding="utf-8") as f:
        rows = [line.rstrip("\n").split(",") for line in f][1:]
    return [(row[0], row[1]) for row in rows]


def withoutAccents(text):
    text = text.translate(str.maketrans("ŁłØø", "LlOo"))
    return "".join(c for c in unicodedata.normalize("NFKD", text) if not unicodedata.combining(c))


def studentForms(answer):
    """What a student types on the PC: as written, lower and upper case, and
    without accents; only what code page 437 (the PC's keyboard) has."""
    forms = [answer, answer.lower(), answer.upper(), withoutAccents(answer).lower(),
             withoutAccents(answer).upper()]
    typable = []
    for form in dict.fromkeys(forms):
        try:
            form.encode("cp437")
            typable.append(form)
        except UnicodeEncodeError:
            pass
    return typable


def questionsIn(source):
    return [line[2:].strip() for line in open(source, encoding="utf-8") if line.startswith("Q:")]


def run(command, work, env, **kwargs):
    return subprocess.run(["sh", "-c", command], cwd=work, env=env, capture_output=True,
                          **kwargs)


def checkImport(result, work, env):
    # The repeated row is refused (exit status 1) or, were it kept, flagged.
    if result.returncode not in (0, 1):
        fail(f"import: exit status {result.returncode}: {result.stderr.decode()}")
    if not os.path.exists(os.path.join(work, "geography.txt")):
        fail("import wrote no geography.txt")


def checkCheck(result, work, env):
    if result.returncode != 0 or b" 0 errors," not in result.stdout:
        fail(f"check: exit status {result.returncode}: {result.stdout.decode()}")


def checkTry(result, work, env):
    if result.returncode != 0:
        fail(f"try: exit status {result.returncode}: {result.stdout.decode()}")
    # Every question, with every form a student types of its answer.
    numbers = {q: n for n, q in enumerate(questionsIn(os.path.join(work, "geography.txt")), 1)}
    tried = 0
    for question, answer in sheet():
        if question not in numbers:
            fail(f"question not imported: {question}")
            continue
        for typed in studentForms(answer):
            judged = subprocess.run(["lumavorn-bank", "try", "geography.txt",
                                     str(numbers[question]), typed],
                                    cwd=work, env=env, capture_output=True)
            tried += 1
            if judged.returncode != 0:
                fail(f"'{typed}' judged wrong for '{question}': {judged.stdout.decode()}")
    print(f"  and {tried} answers as students type them, on {len(numbers)} questions")


def checkBuild(result, work, env):
    if result.returncode != 0:
        fail(f"build: exit status {result.returncode}: {result.stderr.decode()}")
        return
    questions = open(os.path.join(work, "vorn1.dat"), "rb").read()
    count = len(questions) // RECORD
    for name in ("vorn2.dat", "vorn3.dat"):
        if os.path.getsize(os.path.join(work, name)) != count * RECORD:
            fail(f"{name} does not hold {count} records")
    texts = [b" ".join(questions[k * RECORD:(k + 1) * RECORD].upper().split())
             for k in range(count)]
    if len(set(texts)) != count:
        fail("the built bank repeats a question")
    if count != len({q for q, _ in sheet()}):
        fail(f"the built bank holds {count} questions, the sheet "
             f"{len({q for q, _ in sheet()})} different ones")


def checkPublish(result, work, env):
    if result.returncode != 0:
        fail(f"publish: exit status {result.returncode}: {result.stderr.decode()}")
        return
    page = open(os.path.join(work, "geography.html"), encoding="utf-8").read()
    for piece in ('<script id="lumavorn-quiz"', "Capitals of the world"):
        if piece not in page:
            fail(f"geography.html lacks {piece}")


def checkPlay(result, work, env):
    shown = result.stdout.decode("utf-8", "replace")
    if result.returncode != 0:
        fail(f"the game: exit status {result.returncode}: {result.stderr.decode()}")
    if not any(question in shown for question, _ in sheet()):
        fail("the game showed none of the sheet's questions:\n" + shown[-2000:])


# The game's keys: no sound, past the credits, no instructions, a wrong
# answer, then "end" and the last key.
GAME_KEYS = b"n\r\rnnope\rend\r\r"
STEPS = [
    ("lumavorn-bank import ", checkImport),
    ("lumavorn-bank check ", checkCheck),
    ("lumavorn-bank try ", checkTry),
    ("lumavorn-bank build ", checkBuild),
    ("lumavorn-bank publish ", checkPublish),
    ("lumavorn ", checkPlay),
]


def main():
    cmake, build = sys.argv[1], sys.argv[2]
    commands = readmeCommands()
    if not commands:
        sys.exit("FAIL: no commands between the README's markers")
    for name, other in (("lumavorn-bank(6)", manualCommands()),
                        ("docs/bank-format.md", guideCommands())):
        if other != commands:
            fail(f"{name} gives other commands than the README:\n  {other}\n  {commands}")
    with tempfile.TemporaryDirectory() as temporary:
        root = os.path.join(temporary, "root")
        work = os.path.join(temporary, "quiz")
        os.makedirs(work)
        install(cmake, build, root)
        shutil.copy(os.path.join(HERE, "geography.csv"), work)
        env = {"PATH": f"{root}/usr/games:/usr/bin:/bin", "HOME": temporary,
               "LC_ALL": "C.UTF-8", "LUMAVORN_NO_PACING": "1"}
        # A sanitizer build's programs keep the options the test run gives them.
        env.update({k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")})
        page = os.path.join(root, "usr/share/games/lumavorn/web/lumavorn.html")
        for command in commands:
            mapped = re.sub(r"(?<![\w/])/usr/(games|share/games/lumavorn)\b", root + r"/usr/\1",
                            command)
            step = next((check for start, check in STEPS if mapped.startswith(start)), None)
            if step is None:
                fail(f"a command this test does not know: {command}")
                continue
            if step is checkPublish and not os.path.exists(page):
                print(f"SKIP: {command}\n  this build installs no web page ({page}); "
                      "scripts/build-web makes build-web/lumavorn.html, which the install takes")
                continue
            print("$ " + command)
            keys = GAME_KEYS if step is checkPlay else b""
            step(run(mapped, work, env, input=keys, timeout=600), work, env)
    if failures:
        sys.exit(f"{len(failures)} failures")
    print("the authors' path runs as written")


if __name__ == "__main__":
    main()
