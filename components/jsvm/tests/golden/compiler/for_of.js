for (const x of xs) { fs.push(() => x); }
