// The release history shown by "Notas da versão", newest first. Release content: each entry is what
// the version brought, in the words shown to the user.
export type Release = Readonly<{ version: string; date: string; notes: readonly string[] }>

export const RELEASES: readonly Release[] = [
  {
    version: '0.1.4-beta',
    date: '2026-11-13',
    notes: [
      'Atualizações conferidas pela assinatura digital, com o progresso do download.',
      'As abas abertas voltam depois de fechar o aplicativo ou de uma atualização.',
      'Ferramentas agrupadas (Geral, DTF, Silk), com busca e a barra recolhível.',
    ],
  },
  {
    version: '0.1.3-beta',
    date: '2026-11-12',
    notes: ['Vetorizar e editar o vetor no próprio estúdio.', 'Mockup da camiseta com sombras do tecido.'],
  },
  {
    version: '0.1.2-beta',
    date: '2026-11-12',
    notes: ['Halftone com prévia ao vivo e exportação em PNG e SVG.', 'Salvar projetos neste computador.'],
  },
  {
    version: '0.1.1-beta',
    date: '2026-11-06',
    notes: ['Remover fundo por cor ou com IA, com pincel para restaurar.', 'Recorte com alças e conferência de impressão.'],
  },
  {
    version: '0.1.0-beta',
    date: '2026-11-03',
    notes: ['Primeira versão: abrir a arte, conferir o tamanho de impressão e exportar.'],
  },
]
