#@ fixture: project
cd p; git init >/dev/null; printf '!keep.tmp\n*.tmp\n  # note\n' > .gitignore; echo x > keep.tmp; echo y > a.tmp; mkdir -p ./-x docs/sub; printf '!*.md\n' > ./-x/.gitignore; printf '*.md\ndocs/*.md\n' >> .gitignore; echo m > ./-x/r.md; echo m > docs/sub/b.md; echo m > top.md; git status
