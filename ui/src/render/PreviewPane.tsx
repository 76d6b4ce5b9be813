import { useCallback, useEffect, useLayoutEffect, useRef, type MouseEvent } from 'react';
import { openExternalLink } from '../host/hostClient';
import { noVaultNotes, type VaultNotes } from '../base/noteIndex';
import { fontStack, isDarkTheme, type Settings } from '../settings/settings';
import { blockRenderer } from './blockRenderer';
import { drawPreviewDiagrams, type DrawnDiagrams } from './previewDiagrams';
import { firstLook } from './firstLook';
import { linkAction } from './previewLinks';
import { notFoundText } from './localFiles';
import type { RenderResponse } from './renderPatches';
import { RenderScheduler } from './renderScheduler';
import { useCodeColours } from './useCodeColours';
import { VirtualArticle } from './virtualArticle';
import 'katex/dist/katex.min.css';
import './preview.css';

export interface PreviewPaneProps {
  source: string;
  /** Which document `source` is; when it changes, nothing of the last one may stay on screen. */
  documentKey?: string;
  settings: Settings;
  scrollRatio: number;
  /** The document's file, against whose folder local pictures and links resolve; absent while untitled. */
  documentPath?: string;
  /** A click on a link to a file on disk, resolved to its absolute path and `#fragment` (decoded, maybe empty). */
  onOpenLocal?: (path: string, fragment: string) => void;
  /** A heading (by its id) to bring into view once the document's rendering shows it; each new `seq` asks again. */
  reveal?: { id: string; seq: number };
  /** The vault's notes, which wiki links resolve against. */
  vaultNotes?: VaultNotes;
  /** A click on a wiki link: the note it resolved to and/or where a new one would go, and its heading. */
  onOpenWiki?: (link: WikiLinkClick) => void;
}

export interface WikiLinkClick {
  /** The note the link leads to, when it is known or presumed to exist. */
  path?: string;
  /** Where the note is created when it does not exist. */
  create?: string;
  heading: string;
}

const XLINK = 'http://www.w3.org/1999/xlink';
const NO_DOCUMENT = Symbol('no document');

/**
 * The rendered active document. Rendering runs off the page's thread and only
 * the top-level blocks whose HTML changed are replaced, so typing never waits
 * for the preview and diagrams that did not change stay drawn; a long
 * document has only the blocks near the view in the page (`VirtualArticle`).
 */
export function PreviewPane({
  source,
  documentKey,
  settings,
  scrollRatio,
  documentPath,
  onOpenLocal,
  reveal,
  vaultNotes = noVaultNotes,
  onOpenWiki,
}: PreviewPaneProps) {
  const paneRef = useRef<HTMLDivElement>(null);
  const articleRef = useRef<HTMLElement>(null);
  const virtualRef = useRef<VirtualArticle>();
  // The rendering on screen, as the renderer numbered it; null when there is none it knows.
  const shownIdRef = useRef<number | null>(null);
  const drawnRef = useRef<DrawnDiagrams>(new WeakMap());
  const tickedRef = useRef(new Set<HTMLInputElement>());
  const passRef = useRef(0);
  const schedulerRef = useRef<RenderScheduler<RenderResponse & { source: string }>>();
  const shownSourceRef = useRef<string>();
  const latestSourceRef = useRef(source);
  latestSourceRef.current = source;
  const documentPathRef = useRef(documentPath ?? null);
  documentPathRef.current = documentPath ?? null;
  const shownPathRef = useRef<string | null>(null);
  const onOpenLocalRef = useRef(onOpenLocal);
  onOpenLocalRef.current = onOpenLocal;
  const onOpenWikiRef = useRef(onOpenWiki);
  onOpenWikiRef.current = onOpenWiki;
  const vaultNotesRef = useRef(vaultNotes);
  vaultNotesRef.current = vaultNotes;
  const shownNotesRef = useRef<VaultNotes>();
  const pendingRevealRef = useRef<string>();
  const scrollRatioRef = useRef(scrollRatio);
  scrollRatioRef.current = scrollRatio;
  // The pane starts with no document shown, so its first one is taken like any newly shown one.
  const shownDocumentRef = useRef<string | undefined | typeof NO_DOCUMENT>(NO_DOCUMENT);
  // A newly shown document's first look, and whether its place in the editor is still to be taken.
  const firstLookRef = useRef<string>();
  const placePendingRef = useRef(false);
  const dark = isDarkTheme(settings.themeName);
  const darkRef = useRef(dark);
  darkRef.current = dark;
  useCodeColours(dark);

  const startDiagramPass = useCallback(() => {
    const pass = ++passRef.current;
    const virtual = virtualRef.current;
    if (!virtual) return;
    const cancelled = () => passRef.current !== pass;
    // Drawn diagrams change their blocks' heights, which a long article keeps track of.
    void drawPreviewDiagrams(virtual.diagrams(), darkRef.current, drawnRef.current, cancelled).then(() => {
      if (!cancelled()) virtual.relayoutSoon();
    });
  }, []);

  const followRatio = useCallback(() => {
    const pane = paneRef.current;
    if (!pane) return;
    const range = pane.scrollHeight - pane.clientHeight;
    if (range > 0) pane.scrollTop = range * scrollRatioRef.current;
    virtualRef.current?.layout();
  }, []);

  // A followed link's heading waits for the rendering that holds it (a newly
  // opened document's first look may not reach it).
  const revealPending = useCallback(() => {
    const id = pendingRevealRef.current;
    const pane = paneRef.current;
    if (id === undefined || !pane || shownIdRef.current === null || placePendingRef.current) return;
    const target = virtualRef.current?.reveal(id);
    if (!target) return;
    pendingRevealRef.current = undefined;
    pane.scrollTop += target.getBoundingClientRect().top - pane.getBoundingClientRect().top;
  }, []);

  const show = useCallback(
    ({ id, patch, source: shown }: RenderResponse & { source: string }) => {
      const virtual = virtualRef.current;
      if (!virtual) return;
      // A patch against something other than what is on screen cannot be
      // applied; it only happens if answers got lost, so start afresh.
      if (patch.base !== null && patch.base !== shownIdRef.current) {
        shownIdRef.current = null;
        schedulerRef.current?.submit(latestSourceRef.current);
        return;
      }
      const changed = virtual.applyPatch(patch);
      shownIdRef.current = id;
      // The document's own place comes with its whole rendering, not with its first look.
      if (placePendingRef.current && shown !== firstLookRef.current) {
        placePendingRef.current = false;
        firstLookRef.current = undefined;
        followRatio();
      }
      revealPending();
      if (!changed) return;
      // Ticks made in the preview last only until the rendered HTML changes.
      for (const box of tickedRef.current) box.checked = box.defaultChecked;
      tickedRef.current.clear();
      startDiagramPass();
    },
    [startDiagramPass, followRatio, revealPending],
  );

  useEffect(() => {
    if (!reveal) return;
    pendingRevealRef.current = reveal.id;
    revealPending();
  }, [reveal, revealPending]);

  // Mount only. Even the first rendering goes through the worker: the renderer
  // (markdown-it, highlight.js, KaTeX) then stays out of the page's start-up
  // script, and the first frame may show an empty article. A remount of the
  // same pane (React's strict mode does one) starts over from a whole rendering.
  useLayoutEffect(() => {
    blockRenderer();
    if (!virtualRef.current && paneRef.current && articleRef.current) {
      virtualRef.current = new VirtualArticle(paneRef.current, articleRef.current, startDiagramPass);
    }
  }, [startDiagramPass]);

  useEffect(() => {
    const otherDocument = documentKey !== shownDocumentRef.current;
    // Saved elsewhere, the same text has other relative pictures.
    const movedDocument = shownPathRef.current !== (documentPath ?? null);
    shownPathRef.current = documentPath ?? null;
    // Notes added or removed turn wiki links found or missing.
    const otherNotes = shownNotesRef.current !== vaultNotes;
    shownNotesRef.current = vaultNotes;
    if (!otherDocument && !movedDocument && !otherNotes && shownSourceRef.current === source) return;
    shownSourceRef.current = undefined;
    if (otherDocument) {
      // What is on screen, and what is still being rendered, belong to the
      // last document: it goes at once, and the new one starts afresh.
      shownDocumentRef.current = documentKey;
      schedulerRef.current?.dispose();
      schedulerRef.current = undefined;
      passRef.current++;
      tickedRef.current.clear();
      virtualRef.current?.clear();
      shownIdRef.current = null;
      placePendingRef.current = true;
    }
    schedulerRef.current ??= new RenderScheduler(
      (text) =>
        blockRenderer()(text, shownIdRef.current, documentPathRef.current, vaultNotesRef.current).then((response) => ({
          ...response,
          source: text,
        })),
      show,
    );
    const scheduler = schedulerRef.current;
    if (!otherDocument) {
      scheduler.submit(source);
      return;
    }
    // Another document is rendered once the editor has painted it: laying out
    // its first rendering takes long enough to keep the text just opened off
    // the screen.
    firstLookRef.current = firstLook(source);
    const look = firstLookRef.current;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => {
        if (look !== undefined) scheduler.submit(look, 'now');
        scheduler.submit(source, 'now');
      });
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [source, documentKey, documentPath, vaultNotes, show]);

  useEffect(
    () => () => {
      virtualRef.current?.dispose();
      virtualRef.current = undefined;
      shownIdRef.current = null;
      schedulerRef.current?.dispose();
      schedulerRef.current = undefined;
      shownSourceRef.current = undefined;
      passRef.current++;
    },
    [],
  );

  const { previewFontFamily, previewFontSize } = settings;
  const firstFont = useRef(`${previewFontFamily} ${previewFontSize}`);
  useEffect(() => {
    // Other fonts make other heights; a change of width is noticed by itself.
    const font = `${previewFontFamily} ${previewFontSize}`;
    if (firstFont.current === font) return;
    firstFont.current = font;
    virtualRef.current?.textChanged();
  }, [previewFontFamily, previewFontSize]);

  const firstDark = useRef(dark);
  useEffect(() => {
    // The content's own pass covers the first theme; a change redraws every diagram.
    if (firstDark.current === dark) return;
    firstDark.current = dark;
    startDiagramPass();
  }, [dark, startDiagramPass]);

  useLayoutEffect(() => {
    // A document whose rendering has not come yet takes its place when it comes.
    if (!placePendingRef.current) followRatio();
  }, [scrollRatio, followRatio]);

  const onClick = useCallback((event: MouseEvent<HTMLDivElement>) => {
    const link = (event.target as Element).closest?.('a');
    // Links drawn inside a diagram's SVG may carry only the XLink form.
    const href = link?.getAttribute('href') ?? link?.getAttributeNS(XLINK, 'href');
    if (!link || href == null || !event.currentTarget.contains(link)) return;
    const { wikiPath, wikiCreate, wikiHeading } = link.dataset;
    if (wikiPath !== undefined || wikiCreate !== undefined) {
      event.preventDefault();
      onOpenWikiRef.current?.({ path: wikiPath, create: wikiCreate, heading: wikiHeading ?? '' });
      return;
    }
    const action = linkAction(href, documentPathRef.current);
    event.preventDefault();
    if (action.kind === 'external') {
      void openExternalLink(action.url).catch(() => undefined);
    } else if (action.kind === 'local') {
      onOpenLocalRef.current?.(action.path, action.fragment);
    } else if (action.kind === 'anchor') {
      const pane = event.currentTarget;
      const target = virtualRef.current?.reveal(action.id);
      if (target) pane.scrollTop += target.getBoundingClientRect().top - pane.getBoundingClientRect().top;
    }
  }, []);

  // The article's content is not React's, so its checkboxes are watched natively.
  useEffect(() => {
    const pane = paneRef.current;
    if (!pane) return;
    const onChange = (event: Event) => {
      const target = event.target;
      if (target instanceof HTMLInputElement && target.classList.contains('task-list-item-checkbox')) {
        tickedRef.current.add(target);
      }
    };
    // A local picture that does not load says whether it is missing; the
    // host answers 404 for that alone (the error event does not tell).
    const onError = (event: Event) => {
      const image = event.target;
      if (!(image instanceof HTMLImageElement)) return;
      const path = image.dataset.localPath;
      if (path === undefined || image.src === '') return;
      void fetch(image.src).then(
        (response) => {
          if (response.status === 404) image.title = notFoundText(path);
        },
        () => undefined,
      );
    };
    pane.addEventListener('change', onChange);
    // Load errors do not bubble.
    pane.addEventListener('error', onError, true);
    return () => {
      pane.removeEventListener('change', onChange);
      pane.removeEventListener('error', onError, true);
    };
  }, []);

  return (
    <div className="preview-pane" role="region" aria-label="Preview" tabIndex={-1} ref={paneRef} onClick={onClick}>
      <article
        className="folvex-export"
        ref={articleRef}
        style={{
          fontFamily: fontStack(settings.previewFontFamily),
          fontSize: `${settings.previewFontSize}px`,
          maxWidth: `${settings.previewMaxWidth}px`,
        }}
      />
    </div>
  );
}
